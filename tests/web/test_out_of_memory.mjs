// A work buffer that the browser cannot give reaches the program's own error box, as an
// allocation that fails does on the desktop, and the program goes on. On a fast clock
// (VANTREL_FAST_PAGE), each "Timer ON" clears the busy flags, so the next tick starts another
// computation on top of the one that holds its buffer, until the Worker's 4 GiB are taken.
import { check, lines, turnOn, withProgram } from './page.mjs';

await withProgram(async (page, errors) => {
  await turnOn(page, 'CheckBox1');
  await page.waitForFunction(() => {
    window.vantrelPage.control('Button1').click();
    return document.querySelector('[role=alertdialog]') !== null;
  }, { timeout: 60000, polling: 150 });
  const box = await page.$eval('[role=alertdialog]', (element) => element.textContent);
  const started = (await lines(page)).filter((line) => line.endsWith(' start using Function1...'));
  check('the failed allocation shows in the program\'s error box', /External exception/.test(box), box);
  check('it came once the buffers held took the Worker\'s memory',
        started.length >= 12, `${started.length} computations had begun`);
  // Closed, the box lets the loop go on: the fast clock's next tick is handled at once.
  const logged = (await lines(page)).length;
  await page.keyboard.press('Enter');
  await page.waitForFunction((logged) => window.vantrelPage.lines().length > logged,
                             { timeout: 10000 }, logged);
  check('the program goes on', await page.$eval('#run-status', (status) => status.hidden));
  check('the page raised no error', errors.length === 0, errors.join('; '));
}, process.env.VANTREL_FAST_PAGE);
