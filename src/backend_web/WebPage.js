// The Worker's side of the page (declared in WebPage.h): the window's changes, held and sent
// to the page as one message per flush, and the user's input, taken from the ring the page
// writes (Module.vantrelRing, a SharedArrayBuffer): two counters, records written and
// records read, then RingSize records of four doubles each: kind, id, value and the moment
// the user made it, in milliseconds since the epoch of performance.timeOrigin.
// A file the program writes is offered to the page as a download once it is closed.
mergeInto(LibraryManager.library, {
  $vantrelPage__deps: ['$FS', '$PATH'],
  $vantrelPage__postset: 'vantrelPage.offerWrittenFiles();',
  $vantrelPage: {
    RingSize: 1024,
    ops: [],
    read: 0,
    header: null,
    records: null,
    sleepCell: null,
    ring: function() {
      if (!vantrelPage.header) {
        vantrelPage.header = new Int32Array(Module['vantrelRing'], 0, 4);
        vantrelPage.records = new Float64Array(Module['vantrelRing'], 16, vantrelPage.RingSize * 4);
      }
      return vantrelPage;
    },
    offerWrittenFiles: function() {
      var close = FS.close;
      FS.close = function(stream) {
        var path = stream.path;
        var written = (stream.flags & 3) !== 0; // O_WRONLY or O_RDWR
        // Not the terminal's devices, which the runtime closes as it ends.
        var file = FS.isFile(stream.node.mode);
        close(stream);
        if (!written || !file)
          return;
        // The page holds the bytes from now on; the Worker's copy would only take memory.
        var bytes = FS.readFile(path);
        FS.unlink(path);
        postMessage({type: 'download', name: PATH.basename(path), bytes: bytes}, [bytes.buffer]);
      };
    },
  },

  vantrelPageControl__deps: ['$vantrelPage'],
  vantrelPageControl: function(id, parent, className, name) {
    vantrelPage.ops.push(['control', id, parent, UTF8ToString(className), UTF8ToString(name)]);
  },
  vantrelPageBounds__deps: ['$vantrelPage'],
  vantrelPageBounds: function(id, left, top, width, height) {
    vantrelPage.ops.push(['bounds', id, left, top, width, height]);
  },
  vantrelPageCaption__deps: ['$vantrelPage'],
  vantrelPageCaption: function(id, text) {
    vantrelPage.ops.push(['caption', id, UTF8ToString(text)]);
  },
  vantrelPageChecked__deps: ['$vantrelPage'],
  vantrelPageChecked: function(id, checked) {
    vantrelPage.ops.push(['checked', id, !!checked]);
  },
  vantrelPageLine__deps: ['$vantrelPage'],
  vantrelPageLine: function(id, text, length) {
    // Lines added between two flushes travel in one op.
    var last = vantrelPage.ops[vantrelPage.ops.length - 1];
    if (!last || last[0] !== 'lines' || last[1] !== id) {
      last = ['lines', id, []];
      vantrelPage.ops.push(last);
    }
    last[2].push(UTF8ToString(text, length));
  },
  vantrelPageVisible__deps: ['$vantrelPage'],
  vantrelPageVisible: function(id, visible) {
    vantrelPage.ops.push(['visible', id, !!visible]);
  },
  vantrelPageFocus__deps: ['$vantrelPage'],
  vantrelPageFocus: function(id) {
    vantrelPage.ops.push(['focus', id]);
  },
  vantrelPageTabOrder__deps: ['$vantrelPage'],
  vantrelPageTabOrder: function(id, order) {
    vantrelPage.ops.push(['tabOrder', id, order]);
  },
  vantrelPageGone__deps: ['$vantrelPage'],
  vantrelPageGone: function(id) {
    vantrelPage.ops.push(['gone', id]);
  },
  vantrelPageErrorBox__deps: ['$vantrelPage'],
  vantrelPageErrorBox: function(serial, caption, text) {
    vantrelPage.ops.push(['errorBox', serial, UTF8ToString(caption), UTF8ToString(text)]);
  },
  vantrelPageFlush__deps: ['$vantrelPage'],
  vantrelPageFlush: function() {
    if (vantrelPage.ops.length === 0)
      return;
    postMessage({type: 'ops', ops: vantrelPage.ops});
    vantrelPage.ops = [];
  },
  vantrelPageStackView: function(json) {
    postMessage({type: 'stack', view: JSON.parse(UTF8ToString(json))});
  },

  vantrelInputTake__deps: ['$vantrelPage'],
  vantrelInputTake: function(input) {
    var ring = vantrelPage.ring();
    if (vantrelPage.read === Atomics.load(ring.header, 0))
      return 0;
    var slot = (vantrelPage.read % vantrelPage.RingSize) * 4;
    var at = input >> 3;
    HEAPF64[at] = ring.records[slot];
    HEAPF64[at + 1] = ring.records[slot + 1];
    HEAPF64[at + 2] = ring.records[slot + 2];
    // From the page's clock to the Worker's: both count from their own time origin.
    HEAPF64[at + 3] = ring.records[slot + 3] - performance.timeOrigin;
    vantrelPage.read++;
    Atomics.store(ring.header, 1, vantrelPage.read);
    return 1;
  },
  vantrelInputWait__deps: ['$vantrelPage'],
  vantrelInputWait: function(timeoutMs) {
    var ring = vantrelPage.ring();
    Atomics.wait(ring.header, 0, vantrelPage.read, timeoutMs < 0 ? Infinity : timeoutMs);
  },
  vantrelSleep__deps: ['$vantrelPage'],
  vantrelSleep: function(ms) {
    // A cell nobody writes: the wait always lasts its whole time.
    if (!vantrelPage.sleepCell)
      vantrelPage.sleepCell = new Int32Array(new SharedArrayBuffer(4));
    Atomics.wait(vantrelPage.sleepCell, 0, 0, ms);
  },
});
