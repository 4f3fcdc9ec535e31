// The Worker that runs the program. The page starts it with the ring it writes input to;
// the program's end, or its death, is told back to the page.
self.onmessage = (event) => {
  if (event.data.type !== 'start')
    return;
  self.onmessage = null;
  self.Module = {
    vantrelRing: event.data.ring,
    onExit: (status) => postMessage({type: 'ended', status}),
    onAbort: (reason) => postMessage({type: 'failed', text: String(reason)}),
  };
  importScripts('Vantrel.js');
};
self.onerror = (event) => {
  postMessage({type: 'failed', text: event.message});
};
