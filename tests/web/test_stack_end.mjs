// The end of the browser's stack, as the stack guard keeps it: a standstill on a fast clock
// (VANTREL_FAST_PAGE, tests/web/fast-clock-page.sh) nests until the depth budget, where the
// loop holds timer ticks and reports it in one error box, as on the desktop near the end of
// its stack: the page stays alive, the heartbeat stands still, and input is still handled.
import { check, heartbeat, lines, sleep, turnOn, withProgram } from './page.mjs';

// The stack guard's budget in a browser: two thirds of the 901 nested dispatches chromium's
// Worker ran before its stack ran out.
const Budget = 600;

await withProgram(async (page, errors) => {
  await turnOn(page, 'CheckBox1');
  await page.click('[data-name=Button1]');
  await page.waitForSelector('[role=alertdialog]', { timeout: 60000 });
  const report = await page.$eval('[role=alertdialog]', (box) => box.textContent);
  check('the loop reports that it holds ticks', /Timer events are held/.test(report), report);
  const entered = (await lines(page)).filter((line) => line.endsWith(' Entered')).length;
  check('it holds them at the depth budget, not before',
        entered > Budget - 10 && entered <= Budget, `${entered} nested ticks`);

  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('[role=alertdialog]') === null);
  console.log('ok: the report closes from the keyboard');
  const held = await heartbeat(page);
  // A second here is a thousand of the program's: a tick let through would show.
  await sleep(1000);
  check('the heartbeat stands still while ticks are held', await heartbeat(page) === held);
  check('no second report comes in the same descent',
        await page.$('[role=alertdialog]') === null);

  await page.click('[data-name=Button5]');
  await page.waitForFunction(() => window.vantrelPage.downloads.length === 1, { timeout: 10000 });
  console.log('ok: SaveLog still works below the budget');
  await page.click('[data-name=Button2]');
  await page.waitForFunction(
    () => window.vantrelPage.lines().at(-1).endsWith('Test Finished ----------- Timer OFF'),
    { timeout: 10000 });
  console.log('ok: "Timer OFF" is still handled');
  check('the page raised no error', errors.length === 0, errors.join('; '));
}, process.env.VANTREL_FAST_PAGE);
