// The loop's rules, the suite every backend passes, on the page's backend in a Worker of
// chromium: its build (vantrel_web_loop_tests) is served beside the page, in loop-rules/.
// Arguments to this script go to the suite (--gtest_filter=...).
import { withChromium } from './chromium.mjs';
import { check } from './page.mjs';

// A case that hangs fails the suite here, with what it printed so far.
const Limit = 120000;

await withChromium(async (browser) => {
  const page = await browser.newPage();
  page.on('console', (message) => console.log(message.text()));
  await page.goto(new URL('../loop-rules/', process.env.VANTREL_PAGE).href);
  const status = await page.evaluate((args, limit) => new Promise((resolve) => {
    const worker = new Worker('loop-rules-worker.js');
    setTimeout(() => resolve(`none: still running after ${limit / 1000} s`), limit);
    worker.onmessage = (event) => {
      if (event.data.type === 'line')
        console.log(event.data.text);
      else if (event.data.type === 'exit')
        resolve(event.data.status);
    };
    worker.onerror = (event) => resolve(`none: ${event.message}`);
    worker.postMessage({ arguments: args });
  }), process.argv.slice(2), Limit);
  check('the loop keeps its rules on the page\'s backend', status === 0, `exit status ${status}`);
});
