// What the loop's rules on the page's backend do in the page's place: write a record to the
// input ring (Module.vantrelRing), as the page does when the user acts.
mergeInto(LibraryManager.library, {
  vantrelTestWriteInput: function(kind, id, value) {
    var header = new Int32Array(Module['vantrelRing'], 0, 4);
    var records = new Float64Array(Module['vantrelRing'], 16, 1024 * 4);
    var written = Atomics.load(header, 0);
    records.set([kind, id, value, performance.timeOrigin + performance.now()], (written % 1024) * 4);
    Atomics.store(header, 0, written + 1);
  },
});
