// The scenario panel. A learner opens a documented scenario or types one, and the replay tool
// runs it on its virtual clock as `vantrel-scenario --stack --svg` does on the desktop: the log
// with its call-stack summary, the exit status, the tool's errors in its own words and the
// picture of the call stack and the queue. Each run gets a fresh Worker, ended as soon as it
// has answered, since the tool's thread may stay parked inside the program's handlers.

const TYPED_NAME = 'typed.scenario';
const SCENARIO_SUFFIX = '.scenario';
const PICTURE_PATH = '/out.svg';
const RUN_TIME_LIMIT_MS = 60_000;

function decode(bytes) {
  return new TextDecoder().decode(bytes);
}

async function fetchText(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url} gave ${response.status} ${response.statusText}`);
  return response.text();
}

// One run of the replay tool. Resolves with its exit status, standard output and error and
// the picture, as the bytes the tool wrote (the picture null when none was written); rejects
// when the Worker fails or the run takes too long.
function replay(name, text) {
  return new Promise((resolve, reject) => {
    const worker = new Worker('scenario-worker.js');
    const timer = setTimeout(() => {
      worker.terminate();
      reject(new Error(`it ran longer than ${RUN_TIME_LIMIT_MS / 1000} s and was stopped`));
    }, RUN_TIME_LIMIT_MS);
    const settle = (settler, value) => {
      clearTimeout(timer);
      worker.terminate();
      settler(value);
    };
    worker.onmessage = ({ data }) => settle(resolve, {
      status: data.status,
      stdout: data.stdout,
      stderr: data.stderr,
      svg: data.written[PICTURE_PATH],
    });
    worker.onerror = (event) =>
      settle(reject, new Error(`the replay tool failed: ${event.message || 'its worker could not load'}`));
    worker.onmessageerror = () => settle(reject, new Error("the replay tool's answer could not be read"));
    worker.postMessage({
      args: ['--stack', '--svg', PICTURE_PATH, name],
      files: { [name]: text },
      outputs: [PICTURE_PATH],
    });
  });
}

class ScenarioPanel {
  // `exportSession(event)` asks the live program for its session as a scenario, which comes
  // back as a download; false when no program runs to ask.
  constructor(exportSession) {
    const byId = (id) => document.getElementById(id);
    this.choice = byId('scenario-choice');
    this.openButton = byId('scenario-open');
    this.text = byId('scenario-text');
    this.runName = byId('scenario-run-name');
    this.runButton = byId('scenario-run');
    this.status = byId('scenario-status');
    this.errors = byId('scenario-errors');
    this.log = byId('scenario-log');
    this.picture = byId('scenario-picture');
    this.opened = null; // { name, text }: the file put in the textarea, as the textarea holds it
    this.pictureUrl = null;
    this.latestRun = 0; // only the run started last shows what it gave
    this.runsUnderway = 0;
    this.documented = fetchText('scenarios/index.json').then(JSON.parse);

    this.openButton.addEventListener('click', () => this.openChosen());
    this.text.addEventListener('input', () => this.showRunName());
    this.runButton.addEventListener('click', () => this.runTyped());
    byId('scenario-export').addEventListener('click', (event) => {
      this.say(exportSession(event)
        ? 'Asked the program for its session: it comes as a download, and into the scenario box.'
        : 'No program runs in this page to export.');
    });
    this.listDocumented();
    document.querySelector('.scenario-panel').hidden = false;
  }

  async listDocumented() {
    try {
      for (const name of await this.documented) this.choice.add(new Option(name, name));
      this.choice.disabled = false;
      this.openButton.disabled = false;
    } catch (error) {
      this.say(`The documented scenarios could not be listed: ${error.message}.`);
    }
  }

  async openChosen() {
    const name = this.choice.value;
    try {
      this.put(name, await fetchText(`scenarios/${encodeURIComponent(name)}`));
      this.say(`Opened ${name}.`);
    } catch (error) {
      this.say(`${name} could not be opened: ${error.message}.`);
    }
  }

  // Puts a file's text in the textarea; it runs under the file's name until edited.
  put(name, text) {
    this.text.value = text;
    this.opened = { name, text: this.text.value };
    this.showRunName();
  }

  nameToRun() {
    return this.opened && this.text.value === this.opened.text ? this.opened.name : TYPED_NAME;
  }

  showRunName() {
    this.runName.textContent = this.nameToRun();
  }

  say(words) {
    this.status.textContent = words;
  }

  // A download of the live session as a scenario also lands here, ready to replay.
  takeDownload(name, bytes) {
    if (!name.endsWith(SCENARIO_SUFFIX)) return;
    this.put(name, decode(bytes));
    this.say(`The live session is in the scenario box as ${name}: Run replays it.`);
  }

  async runTyped() {
    // Disabling the focused button takes the focus from it; a keyboard user gets it back.
    const hadFocus = document.activeElement === this.runButton;
    try {
      await this.run(this.nameToRun(), this.text.value);
    } catch {
      // Already told in the status line.
    }
    if (hadFocus && document.activeElement === document.body) this.runButton.focus();
  }

  async run(name, text) {
    const serial = ++this.latestRun;
    this.runsUnderway += 1;
    this.runButton.disabled = true;
    this.say(`Running ${name} on the virtual clock…`);
    try {
      const result = await replay(name, text);
      if (serial === this.latestRun) this.show(name, result);
      return result;
    } catch (error) {
      if (serial === this.latestRun) {
        this.show(name, null);
        this.say(`${name} could not be replayed: ${error.message}.`);
      }
      throw error;
    } finally {
      this.runsUnderway -= 1;
      this.runButton.disabled = this.runsUnderway > 0;
    }
  }

  // `result` null: the run gave nothing to show.
  show(name, result) {
    this.log.textContent = result ? decode(result.stdout) : '';
    this.log.hidden = this.log.textContent === '';
    this.log.scrollTop = 0;
    this.errors.textContent = result ? decode(result.stderr) : '';
    this.showPicture(name, result && result.svg);
    if (result) this.say(`${name}: exit status ${result.status}.`);
  }

  showPicture(name, svg) {
    if (this.pictureUrl) URL.revokeObjectURL(this.pictureUrl);
    this.pictureUrl = svg ? URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' })) : null;
    this.picture.replaceChildren();
    this.picture.hidden = !svg;
    if (!svg) return;
    const image = document.createElement('img');
    image.src = this.pictureUrl;
    image.alt = `The call stack and the queue of ${name} over virtual time, as drawn by the replay tool.`;
    this.picture.append(image);
  }
}

// Starts the panel in the page's markup and gives tests its runs: `run` with the tool's
// output as text, `runBytes` as plain arrays of bytes, which survive serialisation.
export function startScenarioPanel({ exportSession }) {
  const panel = new ScenarioPanel(exportSession);
  window.vantrelScenarios = Object.freeze({
    names: () => panel.documented.then((names) => names.slice()),
    run: async (name, text) => {
      const result = await panel.run(name, text);
      return {
        status: result.status,
        stdout: decode(result.stdout),
        stderr: decode(result.stderr),
        svg: result.svg && decode(result.svg),
      };
    },
    runBytes: async (name, text) => {
      const result = await panel.run(name, text);
      return {
        status: result.status,
        stdout: Array.from(result.stdout),
        stderr: Array.from(result.stderr),
        svg: result.svg && Array.from(result.svg),
      };
    },
  });
  return panel;
}
