// A standstill left running (five minutes unless VANTREL_STANDSTILL_SECONDS says otherwise)
// keeps the page alive: the heartbeat moves, the log grows a level at a time, the page answers,
// and a click still reaches the program at the end. CheckBox2 keeps the wait loops asleep for
// 10 ms a pass, so that the run does not take a core from the tests beside it.
import { check, heartbeat, lineEnding, lines, sleep, turnOn, withProgram } from './page.mjs';

const seconds = Number(process.env.VANTREL_STANDSTILL_SECONDS ?? 300);

await withProgram(async (page, errors) => {
  await turnOn(page, 'CheckBox1');
  await turnOn(page, 'CheckBox2');
  await page.click('[data-name=Button1]');
  await lineEnding(page, 'Timer2 start using Function2...');
  let beat = await heartbeat(page);
  let logged = (await lines(page)).length;
  const started = Date.now();
  while (Date.now() - started < seconds * 1000) {
    await sleep(Math.min(30000, seconds * 1000));
    const answered = Date.now();
    const nowBeat = await heartbeat(page);
    const nowLogged = (await lines(page)).length;
    const minute = ((Date.now() - started) / 60000).toFixed(1);
    check(`the page answers at ${minute} min`, Date.now() - answered < 2000);
    check(`the heartbeat moves at ${minute} min`, nowBeat > beat, `${beat} then ${nowBeat}`);
    check(`the standstill deepens at ${minute} min`, nowLogged > logged, `${logged} then ${nowLogged}`);
    beat = nowBeat;
    logged = nowLogged;
  }
  const log = await lines(page);
  const began = log.findIndex((line) => line.endsWith('Timer2 start using Function2...'));
  check('no run finished Function1 in the standstill',
        !log.slice(began).some((line) => line.endsWith(' finished Function1...')));
  await page.click('[data-name=Button2]');
  await lineEnding(page, 'Test Finished ----------- Timer OFF');
  console.log('ok: a click is still handled at the end');
  check('the page raised no error', errors.length === 0, errors.join('; '));
});
