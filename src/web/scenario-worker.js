// A Worker that runs the replay tool once: it is started with the tool's arguments and the
// files it reads ({path: text}), and answers with the exit status, standard output and error
// as bytes, and the files the tool wrote among `outputs` (null where none was written). The
// page then ends it: the tool's thread may be parked inside the program's handlers.
self.onmessage = (event) => {
  const { args, files, outputs } = event.data;
  const stdout = [];
  const stderr = [];
  self.Module = {
    arguments: args,
    preRun: [() => {
      // Byte by byte, as the tool writes them; null marks a flush.
      Module.FS.init(null, (byte) => byte !== null && stdout.push(byte),
                     (byte) => byte !== null && stderr.push(byte));
      for (const [path, text] of Object.entries(files))
        Module.FS.writeFile(path, text);
    }],
    // The tool aborts only where the native one is killed by SIGABRT: the status a shell gives.
    onAbort: () => postMessage({ status: 134, stdout: Uint8Array.from(stdout),
                                 stderr: Uint8Array.from(stderr), written: {} }),
    processEnded: (status) => {
      const written = {};
      for (const path of outputs) {
        try {
          written[path] = Module.FS.readFile(path);
        } catch {
          written[path] = null;
        }
      }
      postMessage({ status, stdout: Uint8Array.from(stdout), stderr: Uint8Array.from(stderr), written });
      // The process ends with the Worker, which the page ends now; nothing here unwinds.
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0);
    },
  };
  importScripts('vantrel-scenario.js');
};
