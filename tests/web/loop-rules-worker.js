// Runs the loop's rules on the page's backend (vantrel_web_loop_tests.js) in this Worker, with
// an input ring of its own: each line the suite prints goes to the page as it is printed, then
// the exit status (the backend's own messages to a page, its window's changes, go by too).
self.onmessage = (event) => {
  const line = (text) => postMessage({ type: 'line', text });
  self.Module = {
    arguments: event.data.arguments,
    vantrelRing: new SharedArrayBuffer(16 + 1024 * 32),
    print: line,
    printErr: line,
    onExit: (status) => postMessage({ type: 'exit', status }),
    onAbort: (reason) => {
      line(String(reason));
      postMessage({ type: 'exit', status: 134 });
    },
  };
  importScripts('vantrel_web_loop_tests.js');
};
