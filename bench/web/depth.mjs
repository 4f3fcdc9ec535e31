// Measures how deep the shipped program nests dispatches in a browser's Worker before the
// engine's call stack runs out: a standstill on a fast clock, in a build whose depth budget is
// out of reach, until the program stops. Prints "depth N": the levels of the standstill then,
// each a tick's handler waiting in a pump call.
// Usage: node depth.mjs URL
import { withChromium } from '../../tests/web/chromium.mjs';

await withChromium(async (browser) => {
  const page = await browser.newPage();
  await page.goto(process.argv[2]);
  await page.waitForFunction(() => window.vantrelPage?.control('Button1'));
  await page.click('[data-name=CheckBox1]');
  await page.click('[data-name=Button1]');
  // The stack's end shows as an error box, as the page's notice that the program stopped, or,
  // where the browser could not even tell of it, as a log that stops growing.
  const entered = () => page.evaluate(
    () => window.vantrelPage.lines().filter((line) => line.endsWith(' Entered')).length);
  let depth = -1;
  let still = 0;
  while (still < 10) {
    await new Promise((resolve) => setTimeout(resolve, 500));
    const now = await entered();
    still = now === depth ? still + 1 : 0;
    depth = now;
    if (await page.evaluate(() => document.querySelector('[role=alertdialog]') !== null ||
                                  !document.getElementById('run-status').hidden))
      break;
  }
  console.log(`depth ${depth}`);
});
