// The page's figures, in one browser: page load to the first heartbeat tick, Function1's
// computation in the page, click to log line, and what the page transfers. Prints one line
// "figure value" per figure, as the benchmarks do, and the samples' count.
// Usage: node measure.mjs URL PAGE_FOLDER [LOADS CLICKS RUNS]
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { withChromium } from '../../tests/web/chromium.mjs';

const [address, folder] = process.argv.slice(2, 4);
const [loads, clicks, runs] = process.argv.slice(4, 7).map(Number);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) =>
  [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];

// What a first visit loads before the window is up, and the replay tool the panel loads on
// its first run.
const pageFiles = ['index.html', 'page.js', 'page.css', 'stack-view.js', 'scenario-panel.js',
                   'vantrel-worker.js', 'Vantrel.js', 'Vantrel.wasm'];
const toolFiles = ['scenario-worker.js', 'vantrel-scenario.js', 'vantrel-scenario.wasm'];
const gzipped = (files) =>
  files.reduce((sum, file) => sum + gzipSync(readFileSync(join(folder, file)), { level: 9 }).length, 0);

await withChromium(async (browser) => {
  const starts = [];
  for (let i = 0; i < loads; ++i) {
    const page = await browser.newPage();
    await page.goto(address);
    await page.waitForFunction(() => window.vantrelPage?.firstHeartbeatAt !== null, { timeout: 20000 });
    starts.push(await page.evaluate(() => window.vantrelPage.firstHeartbeatAt));
    await page.close();
  }

  const page = await browser.newPage();
  // The stack views the Worker sends hold each run's computation to the millisecond.
  await page.evaluateOnNewDocument(() => {
    window.benchViews = [];
    const Original = window.Worker;
    window.Worker = class extends Original {
      constructor(...args) {
        super(...args);
        this.addEventListener('message', (event) => {
          if (event.data.type === 'stack')
            window.benchViews.push(event.data.view);
        });
      }
    };
  });
  await page.goto(address);
  await page.waitForFunction(() => window.vantrelPage?.control('Button2')?.isConnected);

  const latencies = await page.evaluate(async (clicks) => {
    const taken = [];
    const button = window.vantrelPage.control('Button2');
    for (let i = 0; i < clicks; ++i) {
      const count = window.vantrelPage.lines().length;
      const clicked = performance.now();
      button.click();
      while (window.vantrelPage.lines().length === count)
        await new Promise((resolve) => setTimeout(resolve, 0));
      taken.push(window.vantrelPage.lineTimes()[count] - clicked);
    }
    return taken;
  }, clicks);

  // Timer ON with the check box off: Timer1 runs Function1 once a second, each computation on
  // its own; Timer2's runs queue behind them.
  await page.click('[data-name=Button1]');
  await page.waitForFunction((runs) => {
    const seen = new Set();
    for (const view of window.benchViews)
      for (const bar of view.bars)
        if (bar.name === 'Function1' && bar.end !== null && bar.segments.some((s) => s.state === 'Computing'))
          seen.add(bar.number);
    return seen.size >= runs + 1;
  }, { timeout: 120000, polling: 500 }, runs);
  const computations = await page.evaluate(() => {
    const byBar = new Map();
    for (const view of window.benchViews)
      for (const bar of view.bars)
        if (bar.name === 'Function1' && bar.end !== null)
          byBar.set(bar.number, bar.segments.filter((s) => s.state === 'Computing')
                                           .reduce((sum, s) => sum + (s.end - s.begin), 0));
    return [...byBar.entries()].sort((a, b) => a[0] - b[0]).map(([, ms]) => ms);
  });
  // The first run may still be growing the Worker's memory.
  const timed = computations.slice(1, runs + 1);

  console.log(`load_to_first_heartbeat_ms ${median(starts).toFixed(1)}`);
  console.log(`function1_ms_per_run ${median(timed).toFixed(1)}`);
  console.log(`click_to_line_p50_ms ${percentile(latencies, 0.5).toFixed(2)}`);
  console.log(`click_to_line_p99_ms ${percentile(latencies, 0.99).toFixed(2)}`);
  console.log(`page_gzip_bytes ${gzipped(pageFiles)}`);
  console.log(`scenario_tool_gzip_bytes ${gzipped(toolFiles)}`);
  console.log(`samples ${starts.length} loads, ${latencies.length} clicks, ${timed.length} runs`);
});
