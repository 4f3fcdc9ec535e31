// What the page's tests share: the page opened in chromium, the program started in it, and
// waits on what the page shows.
import { withChromium } from './chromium.mjs';

export const pageAddress = process.env.VANTREL_PAGE;

// Opens the page (at `address`) in a fresh browser, once the program's window is up, and hands
// it to `body`, with the errors the page raises.
export function withProgram(body, address = pageAddress) {
  return withChromium(async (browser) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1366, height: 768 });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(address);
    await windowUp(page);
    await body(page, errors);
  });
}

// Waits until the window is up and its program's loop runs: the heartbeat has ticked.
export async function windowUp(page) {
  await page.waitForFunction(() => window.vantrelPage?.control('Button1')?.isConnected &&
                                   window.vantrelPage.firstHeartbeatAt !== null,
                             { timeout: 20000 });
}

// Checks the check box `name` and waits until the program's component has taken it.
export async function turnOn(page, name) {
  await page.click(`[data-name=${name}]`);
  await page.waitForFunction((name) => window.vantrelPage.control(name).checked, {}, name);
}

export function lines(page) {
  return page.evaluate(() => window.vantrelPage.lines());
}

// Waits until a line of the log satisfies `test` (a string the line ends with).
export async function lineEnding(page, ending, timeout = 20000) {
  await page.waitForFunction((ending) => window.vantrelPage.lines().some((line) => line.endsWith(ending)),
                             { timeout, polling: 100 }, ending);
}

export function heartbeat(page) {
  return page.evaluate(() => Number(window.vantrelPage.control('Label1').textContent));
}

export function sleep(milliseconds) {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

export function check(name, condition, detail = '') {
  if (!condition)
    throw new Error(`${name}${detail ? `: ${detail}` : ''}`);
  console.log(`ok: ${name}`);
}
