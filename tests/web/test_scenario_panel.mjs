// The page's scenario panel replays a scenario as the native replay tool does: for every
// documented scenario the same exit status, log and picture, byte for byte; for a malformed
// one the same errors in the same words; and its Run button shows the log and the picture.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { withChromium } from './chromium.mjs';
import { windowUp } from './page.mjs';

function fromEnvironment(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
}

const PAGE = fromEnvironment('VANTREL_PAGE');
const TOOL = fromEnvironment('VANTREL_SCENARIO_TOOL');
const SCENARIOS = fromEnvironment('VANTREL_SCENARIOS');
const RUN_TIMEOUT_MS = 90_000;

const scratch = mkdtempSync(join(tmpdir(), 'vantrel-scenario-panel-'));

// The native tool as the panel runs it, in `directory`; the picture is null when none was written.
function nativeReplay(directory, name) {
  const picture = join(scratch, 'native.svg');
  rmSync(picture, { force: true });
  const run = spawnSync(TOOL, ['--stack', '--svg', picture, name],
                        { cwd: directory, maxBuffer: 1 << 30, timeout: RUN_TIMEOUT_MS });
  if (run.error) throw run.error;
  return {
    status: run.status,
    stdout: run.stdout,
    stderr: run.stderr,
    svg: existsSync(picture) ? readFileSync(picture) : null,
  };
}

// Fails naming the first line where the page's bytes differ from the native tool's.
function assertSameBytes(what, native, page) {
  if (Buffer.compare(native, page) === 0) return;
  let at = 0;
  while (at < native.length && at < page.length && native[at] === page[at]) at += 1;
  const lineStart = native.lastIndexOf(0x0a, at - 1) + 1;
  const lineNumber = native.subarray(0, lineStart).filter((byte) => byte === 0x0a).length + 1;
  const lineAt = (bytes) => {
    const end = bytes.indexOf(0x0a, lineStart);
    return bytes.subarray(lineStart, end < 0 ? bytes.length : end).toString('utf8');
  };
  assert.fail(`${what} differs from the native tool's at line ${lineNumber} (byte ${at}):\n` +
              `  native: ${JSON.stringify(lineAt(native))}\n  page:   ${JSON.stringify(lineAt(page))}`);
}

const MALFORMED = [
  { what: 'an unknown statement', text: 'click "Timer ON"\nat 1s\nfoo 3s\n' },
  { what: 'a click on a button the window lacks', text: 'check CheckBox1\nclick Button9\n' },
  { what: 'a bad duration', text: 'click "Timer ON"\nat 1.5s\n' },
];

async function statusAfterRun(page) {
  await page.waitForFunction(
    () => !document.getElementById('scenario-run').disabled, { timeout: RUN_TIMEOUT_MS });
  return page.$eval('#scenario-status', (status) => status.textContent);
}

try {
  await withChromium(async (browser) => {
    const page = await browser.newPage();
    page.setDefaultTimeout(RUN_TIMEOUT_MS);
    // The panel's own failures; the live program beside it is other tests' business.
    const panelErrors = [];
    page.on('pageerror', (error) => {
      if (String(error.stack).includes('scenario-panel.js')) panelErrors.push(error.message);
    });
    await page.goto(PAGE);
    await page.waitForFunction(() => window.vantrelScenarios && !document.getElementById('scenario-choice').disabled);

    // Every documented scenario, listed and replayed as on the desktop.
    const documented = readdirSync(SCENARIOS).filter((name) => name.endsWith('.scenario')).sort();
    assert.ok(documented.length > 0, `no scenario in ${SCENARIOS}`);
    const listed = await page.evaluate(() => window.vantrelScenarios.names());
    assert.deepEqual(listed.slice().sort(), documented);
    console.log(`ok   the panel lists the ${documented.length} documented scenarios`);
    for (const name of documented) {
      const text = readFileSync(join(SCENARIOS, name), 'utf8');
      const native = nativeReplay(SCENARIOS, name);
      const started = performance.now();
      const web = await page.evaluate((name, text) => window.vantrelScenarios.runBytes(name, text), name, text);
      const seconds = (performance.now() - started) / 1000;
      assert.equal(web.status, native.status, `${name}: exit status`);
      assertSameBytes(`${name}: the log`, native.stdout, Buffer.from(web.stdout));
      assert.notEqual(native.svg, null, `${name}: the native tool drew no picture`);
      assert.notEqual(web.svg, null, `${name}: the page drew no picture`);
      assertSameBytes(`${name}: the picture`, native.svg, Buffer.from(web.svg));
      console.log(`ok   ${name}: exit status ${web.status}, ${web.stdout.length} bytes of log and ` +
                  `${web.svg.length} of picture as the native tool's, in ${seconds.toFixed(2)} s`);
    }

    // A malformed scenario stops the tool with the native tool's error, word for word.
    for (const { what, text } of MALFORMED) {
      const directory = mkdtempSync(join(scratch, 'typed-'));
      writeFileSync(join(directory, 'typed.scenario'), text);
      const native = nativeReplay(directory, 'typed.scenario');
      const web = await page.evaluate((text) => window.vantrelScenarios.run('typed.scenario', text), text);
      assert.equal(web.status, 2, `${what}: exit status`);
      assert.deepEqual(web, {
        status: native.status,
        stdout: native.stdout.toString('utf8'),
        stderr: native.stderr.toString('utf8'),
        svg: null,
      }, what);
      console.log(`ok   ${what}: exit status 2, ${JSON.stringify(web.stderr.trimEnd())}`);
    }

    // The Run button: a documented scenario opened into the box runs under its own name and
    // shows its log and picture.
    const opened = 'closing-pair.scenario';
    const nativeOpened = nativeReplay(SCENARIOS, opened);
    await page.select('#scenario-choice', opened);
    await page.click('#scenario-open');
    await page.waitForFunction((opened) => document.getElementById('scenario-run-name').textContent === opened,
                               {}, opened);
    assert.equal(await page.$eval('#scenario-text', (text) => text.value),
                 readFileSync(join(SCENARIOS, opened), 'utf8'));
    const whileRunning = await page.$eval('#scenario-run', (run) => {
      run.click();
      return { disabled: run.disabled, status: document.getElementById('scenario-status').textContent };
    });
    assert.deepEqual(whileRunning, { disabled: true, status: `Running ${opened} on the virtual clock…` });
    assert.equal(await statusAfterRun(page), `${opened}: exit status 0.`);
    const shown = await page.evaluate(() => {
      const log = document.getElementById('scenario-log');
      const picture = document.querySelector('#scenario-picture img');
      return {
        logRole: log.getAttribute('role'),
        logLabelled: log.getAttribute('aria-label') !== '',
        logShown: !log.hidden,
        log: log.textContent,
        errors: document.getElementById('scenario-errors').textContent,
        pictureShown: picture !== null && !picture.parentElement.hidden,
        pictureDrawn: picture !== null && picture.complete && picture.naturalWidth > 0,
        pictureFromBlob: picture !== null && picture.src.startsWith('blob:'),
        pictureDescribed: picture !== null && picture.alt.includes('closing-pair.scenario'),
      };
    });
    const firstLine = nativeOpened.stdout.toString('utf8').split('\n')[0];
    assert.equal(shown.log.split('\n')[0], firstLine);
    assert.deepEqual(shown, {
      logRole: 'region', logLabelled: true, logShown: true, log: nativeOpened.stdout.toString('utf8'),
      errors: '', pictureShown: true, pictureDrawn: true, pictureFromBlob: true, pictureDescribed: true,
    });
    console.log(`ok   Run on ${opened}: "exit status 0", the log from ${JSON.stringify(firstLine)} and the picture shown`);

    // Edited, the text runs as typed.scenario; Run from the keyboard shows the tool's error
    // and takes the last picture away.
    await page.focus('#scenario-text');
    await page.keyboard.down('Control');
    await page.keyboard.press('End');
    await page.keyboard.up('Control');
    await page.keyboard.type('foo\n');
    const edited = await page.$eval('#scenario-text', (text) => text.value);
    assert.equal(edited, `${readFileSync(join(SCENARIOS, opened), 'utf8')}foo\n`);
    assert.equal(await page.$eval('#scenario-run-name', (name) => name.textContent), 'typed.scenario');
    const typedDirectory = mkdtempSync(join(scratch, 'typed-'));
    writeFileSync(join(typedDirectory, 'typed.scenario'), edited);
    const nativeEdited = nativeReplay(typedDirectory, 'typed.scenario');
    await page.focus('#scenario-run');
    await page.keyboard.press('Enter');
    assert.equal(await statusAfterRun(page), 'typed.scenario: exit status 2.');
    const afterError = await page.evaluate(() => ({
      errors: document.getElementById('scenario-errors').textContent,
      errorsRole: document.getElementById('scenario-errors').getAttribute('role'),
      logShown: !document.getElementById('scenario-log').hidden,
      pictures: document.querySelectorAll('#scenario-picture img').length,
      focusOnRun: document.activeElement === document.getElementById('scenario-run'),
    }));
    assert.deepEqual(afterError, {
      errors: nativeEdited.stderr.toString('utf8'), errorsRole: 'alert', logShown: false, pictures: 0, focusOnRun: true,
    });
    console.log(`ok   Run from the keyboard on the edited text: "exit status 2" and the alert ${JSON.stringify(afterError.errors.trimEnd())}`);

    // The live session, exported: offered as a download and put in the box under its name,
    // from which it replays.
    await windowUp(page);
    const downloadsBefore = await page.evaluate(() => window.vantrelPage.downloads.length);
    await page.click('#scenario-export');
    await page.waitForFunction((before) => window.vantrelPage.downloads.length > before, {}, downloadsBefore);
    const exported = await page.evaluate(() => {
      const download = window.vantrelPage.downloads.at(-1);
      return {
        name: download.name,
        text: new TextDecoder().decode(download.bytes),
        boxText: document.getElementById('scenario-text').value,
        runName: document.getElementById('scenario-run-name').textContent,
      };
    });
    assert.match(exported.name, /^\d{8}_\d{6}\.scenario$/);
    assert.deepEqual({ boxText: exported.boxText, runName: exported.runName },
                     { boxText: exported.text, runName: exported.name });
    await page.click('#scenario-run');
    assert.equal(await statusAfterRun(page), `${exported.name}: exit status 0.`);
    console.log(`ok   Export: ${exported.name} offered, put in the box and replayed with exit status 0`);

    assert.deepEqual(panelErrors, []);
  });
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
