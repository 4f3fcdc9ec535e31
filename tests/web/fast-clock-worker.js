// The program's Worker as shipped, on a clock that runs `timeScale` times faster than real
// time, so that a standstill nests a tick deeper every millisecond instead of every second.
// The wait loops of a standstill pump without waiting, so nothing else of it sees the
// difference; an idle wait lasts its virtual time in real time, after which the clock has
// run on and the missed ticks are skipped.
const timeScale = 1000;
const realNow = performance.now.bind(performance);
const start = realNow();
performance.now = () => start + (realNow() - start) * timeScale;
importScripts('vantrel-worker.js');
