// The program in the page, driven as a learner would: its window, the heartbeat, the keyboard,
// a standstill in the log and in the call-stack view, SaveLog's download, the two ways to end,
// and the live session exported as a scenario that the command-line tool replays.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { check, heartbeat, lineEnding, lines, sleep, turnOn, windowUp, withProgram } from './page.mjs';

const Captions = {
  Button1: 'Timer ON', Button2: 'Timer OFF', Button3: 'Close()',
  Button4: 'Application->Terminate()', Button5: 'SaveLog',
  CheckBox1: 'Using Application->ProcessMessage() in for loop',
  CheckBox2: 'Using Sleep(10) in while loop',
};
const TabOrder = ['Button1', 'Button2', 'CheckBox1', 'Button3', 'Button4', 'CheckBox2', 'Button5'];

await withProgram(async (page, errors) => {
  for (const [name, caption] of Object.entries(Captions)) {
    const text = await page.evaluate((name) => {
      const control = window.vantrelPage.control(name);
      return control.labels?.[0]?.textContent ?? control.textContent;
    }, name);
    check(`${name} reads "${caption}"`, text.trim() === caption, `it reads "${text}"`);
  }

  const before = await heartbeat(page);
  await sleep(1000);
  const after = await heartbeat(page);
  check('the heartbeat moves', after - before >= 5, `${before} then ${after} a second later`);

  check('the first tab stop has the focus',
        await page.evaluate(() => document.activeElement?.dataset.name) === TabOrder[0]);
  const reached = [];
  for (let i = 1; i < TabOrder.length; ++i) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => document.activeElement?.dataset.name));
  }
  check('Tab goes through the controls in their tab order',
        reached.join() === TabOrder.slice(1).join(), reached.join());
  // Space on the focused SaveLog saves the log.
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.vantrelPage.downloads.length === 1, { timeout: 10000 });
  const saved = await page.evaluate(() => {
    const [download] = window.vantrelPage.downloads;
    return { name: download.name, bytes: Array.from(download.bytes), lines: window.vantrelPage.lines() };
  });
  const expected = Buffer.from(saved.lines.map((line) => `${line}\r\n`).join(''), 'utf8');
  check('SaveLog is named by the time', /^\d{8}_\d{6}\.log$/.test(saved.name), saved.name);
  check('SaveLog gives the log, byte for byte, each line ended by CR LF',
        Buffer.from(saved.bytes).equals(expected),
        `${saved.bytes.length} bytes for ${saved.lines.length} lines`);

  // The standstill: CheckBox1 on, then "Timer ON".
  await turnOn(page, 'CheckBox1');
  await page.click('[data-name=Button1]');
  await lineEnding(page, 'Timer2 start using Function2...');
  await page.waitForFunction(() => window.vantrelStack?.text().startsWith('Standstill'),
                             { timeout: 20000, polling: 100 });
  const log = await lines(page);
  const started = log.findLastIndex((line) => line.endsWith('Timer2 start using Function2...'));
  check('the log shows Timer2 waiting for Function1, which the run below it holds',
        log.slice(started + 1).some((line) => line.endsWith('Timer2 try to use Function1...')) &&
        !log.slice(started + 1).some((line) => line.endsWith(' finished Function1...')));
  const stackText = await page.evaluate(() => window.vantrelStack.text());
  check('the call-stack view names the holder and the waiter',
        /^Standstill: Function1 is held by Timer1's run \(level \d+, pumping\); Timer\d's run waits for it/
          .test(stackText), stackText);
  const rows = await page.evaluate(() => window.vantrelStack.rows());
  check('the call-stack view has a row per level', rows.some((row) => row.startsWith('Level 2')),
        rows.slice(0, 3).join(' | '));
  const announced = await page.$eval('#log-announcer', (region) => ({
    role: region.getAttribute('role'), live: region.getAttribute('aria-live'),
    last: region.lastElementChild?.textContent }));
  check('a screen reader hears the log: its new lines go to a polite live region',
        announced.role === 'log' && announced.live === 'polite' &&
        (await lines(page)).includes(announced.last), JSON.stringify(announced));
  const heartbeatInStandstill = await heartbeat(page);
  await sleep(1000);
  check('the heartbeat moves in the standstill', await heartbeat(page) > heartbeatInStandstill);

  // The live session as a scenario, replayed by the command-line tool.
  await page.click('[data-name=Button2]');
  await lineEnding(page, 'Test Finished ----------- Timer OFF');
  await page.click('#scenario-export');
  await page.waitForFunction(
    () => window.vantrelPage.downloads.some((download) => download.name.endsWith('.scenario')),
    { timeout: 10000 });
  const recording = await page.evaluate(() => {
    const download = window.vantrelPage.downloads.find((d) => d.name.endsWith('.scenario'));
    return { text: new TextDecoder().decode(download.bytes), lines: window.vantrelPage.lines() };
  });
  const scratch = mkdtempSync(join(tmpdir(), 'vantrel-page-'));
  try {
    writeFileSync(join(scratch, 'live.scenario'), recording.text);
    const replayed = execFileSync(process.env.VANTREL_SCENARIO_TOOL, ['live.scenario'],
                                  { cwd: scratch, encoding: 'utf8' }).split('\n').filter(Boolean);
    const words = (line) => line.slice('HH:NN:SS '.length);
    const live = recording.lines.map(words);
    check('the exported scenario replays the session, line for line',
          replayed.slice(0, live.length).map(words).join('\n') === live.join('\n'),
          `replayed ${replayed.length} lines against ${live.length}:\n--- live\n` +
          `${recording.lines.join('\n')}\n--- replayed\n${replayed.join('\n')}\n--- scenario\n` +
          recording.text);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }

  // The two ways to end, each in a fresh start of the program: the standstill above never
  // returns to the main loop, so the page is loaded anew, and then started again.
  await page.reload();
  for (const [button, line] of [['Button3', 'Close()'], ['Button4', 'Application->Terminate()']]) {
    if (await page.$eval('#restart', (restart) => !restart.hidden))
      await page.click('#restart');
    await windowUp(page);
    await page.click(`[data-name=${button}]`);
    await page.waitForFunction(() => window.vantrelPage.ended !== null, { timeout: 10000 });
    check(`"${line}" ends the program with status 0`,
          await page.evaluate(() => window.vantrelPage.ended) === 0);
    check(`"${line}" wrote its line first`, (await lines(page)).at(-1).endsWith(` ${line}`));
    const status = await page.$eval('#run-status-text', (element) => element.textContent);
    check('the page says the program has ended, with its status', /ended.*status 0/.test(status), status);
  }
  check('the page raised no error', errors.length === 0, errors.join('; '));
});
