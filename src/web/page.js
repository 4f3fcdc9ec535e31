// The page on the browser's main thread. The program itself runs in a Worker, where its loop
// waits with Atomics.wait on a ring of input records in shared memory. This page writes the
// user's input into that ring and draws the window from the batches of changes the Worker
// posts whenever the program's loop polls for input, so a handler that computes without
// pumping leaves the window as it was, exactly as on the desktop. The page decides nothing
// for the program: a check box shows what the component says, a click is only a record.

import { startScenarioPanel } from './scenario-panel.js';
import { StackView } from './stack-view.js';

const RING_SLOTS = 1024;
const RECORD_DOUBLES = 4; // kind, id, value, the moment the user made it
const RING_RETRY_MS = 10;
const RecordKind = Object.freeze({ Click: 1, Toggle: 2, Close: 3, ErrorBoxClosed: 4, ExportScenario: 5 });

const ROW_HEIGHT = 13; // the list box's ItemHeight
// Browsers stop honouring heights somewhere above 16.7 million pixels; a longer log keeps
// its spacer at this height and maps the scroll position onto the rows proportionally.
const MAX_SPACER_HEIGHT = 16_000_000;
const OVERSCAN_ROWS = 8; // drawn beyond each edge so a fast scroll does not show blank rows
const ANNOUNCED_LINES_KEPT = 50;
const HEARTBEAT_LABEL = 'Label1';
const DOWNLOAD_URL_LIFETIME_MS = 10_000;

// The moment of the user's event on the clock the Worker reads (milliseconds since 1970).
function momentOf(event) {
  const sincePageStart = event && event.timeStamp > 0 ? event.timeStamp : performance.now();
  return performance.timeOrigin + sincePageStart;
}

function newElement(tag, className, attributes = {}) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  return made;
}

// The shared ring the Worker waits on. Records go in the order the user made them: while the
// ring is full, new ones queue here behind the ones already waiting.
class InputRing {
  constructor() {
    this.buffer = new SharedArrayBuffer(8 + 8 + RING_SLOTS * RECORD_DOUBLES * 8);
    this.header = new Int32Array(this.buffer, 0, 4); // [0] written, [1] read by the Worker
    this.records = new Float64Array(this.buffer, 16, RING_SLOTS * RECORD_DOUBLES);
    this.waiting = [];
    this.retryTimer = 0;
  }

  write(kind, id, value, event) {
    this.waiting.push([kind, id, value, momentOf(event)]);
    this.flush();
  }

  flush() {
    while (this.waiting.length > 0) {
      const written = Atomics.load(this.header, 0);
      if (written - Atomics.load(this.header, 1) >= RING_SLOTS) {
        this.retryLater();
        return;
      }
      this.records.set(this.waiting.shift(), (written % RING_SLOTS) * RECORD_DOUBLES);
      Atomics.store(this.header, 0, written + 1);
      Atomics.notify(this.header, 0);
    }
  }

  retryLater() {
    if (this.retryTimer) return;
    this.retryTimer = setTimeout(() => {
      this.retryTimer = 0;
      this.flush();
    }, RING_RETRY_MS);
  }

  stop() {
    clearTimeout(this.retryTimer);
    this.waiting.length = 0;
  }
}

// New log lines, told to a screen reader through a visually hidden live log. Only the last
// few stay in the DOM: the list itself holds them all.
class LineAnnouncer {
  constructor(host) {
    this.host = host;
  }

  announce(lines) {
    for (const line of lines.slice(-ANNOUNCED_LINES_KEPT)) {
      const item = newElement('div');
      item.textContent = line;
      this.host.append(item);
    }
    while (this.host.childElementCount > ANNOUNCED_LINES_KEPT) this.host.firstElementChild.remove();
  }

  clear() {
    this.host.replaceChildren();
  }
}

// The event log's view: rows of a fixed height, only the visible ones in the DOM, over a
// spacer as tall as all of them. Lines are only ever added; adding them neither scrolls the
// view nor moves the selection. `viewTop` (the row pixel at the view's top edge) is the
// position; the scroll bar follows it, scaled when the log outgrows the spacer.
class LogList {
  constructor(lines, idPrefix) {
    this.lines = lines;
    this.idPrefix = idPrefix;
    this.selected = -1;
    this.viewTop = 0;
    this.ownScrollTop = null; // the scrollTop this view set itself, not the user
    this.spacerHeight = 0;
    this.drawnCount = -1;
    this.rows = [];
    this.rowLines = []; // the line each pooled row shows, -1 for none
    this.renderQueued = false;

    this.element = newElement('div', 'listbox', { role: 'listbox', tabindex: '0' });
    this.spacer = newElement('div', 'listbox-spacer', { role: 'presentation' });
    this.element.append(this.spacer);
    this.element.addEventListener('scroll', () => this.scrolled());
    this.element.addEventListener('keydown', (event) => this.keyPressed(event));
    this.element.addEventListener('mousedown', (event) => this.rowPicked(event));
    // New bounds, and the window's first showing, change how many rows fit.
    new ResizeObserver(() => this.redrawSoon()).observe(this.element);
  }

  redrawSoon() {
    if (this.renderQueued) return;
    this.renderQueued = true;
    requestAnimationFrame(() => this.render());
  }

  scale(viewHeight) {
    const contentHeight = this.lines.length * ROW_HEIGHT;
    if (contentHeight <= this.spacerHeight || this.spacerHeight <= viewHeight) return 1;
    return (contentHeight - viewHeight) / (this.spacerHeight - viewHeight);
  }

  scrolled() {
    const scrollTop = this.element.scrollTop;
    if (this.ownScrollTop !== null && Math.abs(scrollTop - this.ownScrollTop) < 1) return;
    this.ownScrollTop = null;
    this.viewTop = scrollTop * this.scale(this.element.clientHeight);
    this.render();
  }

  scrollTo(viewTop, viewHeight) {
    this.viewTop = viewTop;
    this.ownScrollTop = viewTop / this.scale(viewHeight);
    this.element.scrollTop = this.ownScrollTop;
  }

  render() {
    this.renderQueued = false;
    const count = this.lines.length;
    const spacerHeight = Math.min(count * ROW_HEIGHT, MAX_SPACER_HEIGHT);
    const viewHeight = this.element.clientHeight;
    if (spacerHeight !== this.spacerHeight) {
      this.spacerHeight = spacerHeight;
      this.spacer.style.height = `${spacerHeight}px`;
      // A longer log changes the scale: keep the same rows in view.
      if (this.scale(viewHeight) !== 1) this.scrollTo(this.viewTop, viewHeight);
    }
    this.fillPool(viewHeight);

    const shift = this.element.scrollTop - this.viewTop; // zero unless scaled
    const first = Math.max(0, Math.floor(this.viewTop / ROW_HEIGHT) - OVERSCAN_ROWS);
    const countChanged = count !== this.drawnCount;
    this.drawnCount = count;
    let activeId = null;
    this.rows.forEach((row, slot) => {
      const index = first + slot;
      if (index >= count) {
        row.hidden = true;
        this.rowLines[slot] = -1;
        return;
      }
      row.hidden = false;
      if (this.rowLines[slot] !== index) {
        this.rowLines[slot] = index;
        row.textContent = this.lines[index];
        row.id = `${this.idPrefix}-line-${index}`;
        row.setAttribute('aria-posinset', index + 1);
      }
      if (countChanged) row.setAttribute('aria-setsize', count);
      row.style.transform = `translateY(${index * ROW_HEIGHT + shift}px)`;
      const isSelected = index === this.selected;
      row.classList.toggle('selected', isSelected);
      row.setAttribute('aria-selected', isSelected);
      if (isSelected) activeId = row.id;
    });
    if (activeId) this.element.setAttribute('aria-activedescendant', activeId);
    else this.element.removeAttribute('aria-activedescendant');
  }

  fillPool(viewHeight) {
    const needed = Math.ceil(viewHeight / ROW_HEIGHT) + 1 + 2 * OVERSCAN_ROWS;
    while (this.rows.length < needed) {
      const row = newElement('div', 'listbox-row', { role: 'option' });
      this.rows.push(row);
      this.rowLines.push(-1);
      this.spacer.append(row);
    }
  }

  select(index) {
    const viewHeight = this.element.clientHeight;
    this.selected = Math.min(Math.max(index, 0), this.lines.length - 1);
    const top = this.selected * ROW_HEIGHT;
    if (top < this.viewTop) this.scrollTo(top, viewHeight);
    else if (top + ROW_HEIGHT > this.viewTop + viewHeight) this.scrollTo(top + ROW_HEIGHT - viewHeight, viewHeight);
    this.render();
  }

  keyPressed(event) {
    if (this.lines.length === 0 || event.altKey || event.ctrlKey || event.metaKey) return;
    const page = Math.max(1, Math.floor(this.element.clientHeight / ROW_HEIGHT) - 1);
    const moves = {
      ArrowUp: () => this.selected - 1,
      ArrowDown: () => this.selected + 1,
      PageUp: () => this.selected - page,
      PageDown: () => this.selected + page,
      Home: () => 0,
      End: () => this.lines.length - 1,
    };
    const move = moves[event.key];
    if (!move) return;
    event.preventDefault();
    this.select(move());
  }

  rowPicked(event) {
    const slot = this.rows.indexOf(event.target.closest('.listbox-row'));
    if (slot >= 0 && this.rowLines[slot] >= 0) this.select(this.rowLines[slot]);
  }
}

// The modal error boxes. Each blocks the window and every box under it; OK, Enter or Escape
// closes it on the page at once, tells the program, and gives the focus back.
class ErrorBoxes {
  constructor(host, blocked, onClosed) {
    this.host = host;
    this.blocked = blocked;
    this.onClosed = onClosed;
    this.open = [];
    // A click anywhere but on the top box's button leaves the focus on that button, as on
    // the desktop, so Enter and Escape keep working.
    this.keepFocus = (event) => {
      if (event.target.closest('.error-box:not([inert]) button')) return;
      event.preventDefault();
      this.open.at(-1).ok.focus();
    };
  }

  setBlocking(blocking) {
    this.blocked.inert = blocking;
    if (blocking) this.host.addEventListener('mousedown', this.keepFocus);
    else this.host.removeEventListener('mousedown', this.keepFocus);
  }

  show(serial, caption, text) {
    const idBase = `error-box-${serial}`;
    const box = newElement('div', 'error-box', {
      role: 'alertdialog',
      'aria-labelledby': `${idBase}-caption`,
      'aria-describedby': `${idBase}-text`,
    });
    box.style.setProperty('--depth', this.open.length);
    const titleBar = newElement('div', 'title-bar');
    const title = newElement('span', 'title-caption', { id: `${idBase}-caption` });
    title.textContent = caption;
    titleBar.append(title);
    const body = newElement('div', 'error-box-body');
    const icon = newElement('span', 'stop-icon', { 'aria-hidden': 'true' });
    const message = newElement('p', 'error-box-text', { id: `${idBase}-text` });
    message.textContent = text;
    body.append(icon, message);
    const ok = newElement('button', 'push-button', { type: 'button' });
    ok.textContent = 'OK';
    const buttons = newElement('div', 'error-box-buttons');
    buttons.append(ok);
    box.append(titleBar, body, buttons);

    const entry = { serial, box, ok, returnFocus: document.activeElement, closed: false };
    ok.addEventListener('click', (event) => this.close(entry, event));
    box.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' && event.key !== 'Escape') return;
      event.preventDefault();
      this.close(entry, event);
    });

    const below = this.open.at(-1);
    if (below) below.box.inert = true;
    else this.setBlocking(true);
    this.open.push(entry);
    this.host.append(box);
    ok.focus();
  }

  close(entry, event) {
    if (entry.closed) return;
    entry.closed = true;
    this.open.splice(this.open.indexOf(entry), 1);
    entry.box.remove();
    const top = this.open.at(-1);
    if (top) top.box.inert = false;
    else this.setBlocking(false);
    if (entry.returnFocus && entry.returnFocus.isConnected) entry.returnFocus.focus();
    this.onClosed(entry.serial, event);
  }

  // At the program's end: the boxes go with it, and nobody is told.
  removeAll() {
    for (const entry of this.open) entry.box.remove();
    this.open.length = 0;
    this.setBlocking(false);
  }
}

// One control of the program's window, as the page draws it. `box` is what sits at the
// control's bounds, `element` what the user works with (and what tests find by name),
// `content` where the control's children go.
class Control {
  constructor(id, name, box, element = box) {
    this.id = id;
    this.name = name;
    this.box = box;
    this.element = element;
    this.content = box;
    this.children = [];
    this.tabOrder = null;
    element.dataset.name = name;
  }

  setBounds(left, top, width, height) {
    Object.assign(this.box.style, { left: `${left}px`, top: `${top}px`, width: `${width}px`, height: `${height}px` });
  }

  setCaption() {} // not drawn, unless the kind of control says otherwise

  setChecked() {
    throw new Error(`${this.name} has no check mark`);
  }

  addLines() {
    throw new Error(`${this.name} holds no lines`);
  }

  setVisible(visible) {
    this.box.hidden = !visible;
  }

  // Tab goes through siblings in DOM order: controls outside the tab order (labels) first,
  // then the others by their TabOrder. Only nodes out of place move, so focus stays put.
  orderChildren() {
    const tabbed = this.children.filter((child) => child.tabOrder !== null);
    const ordered = [
      ...this.children.filter((child) => child.tabOrder === null),
      ...tabbed.sort((a, b) => a.tabOrder - b.tabOrder),
    ];
    let next = this.content.firstElementChild;
    for (const child of ordered) {
      if (child.box === next) next = next.nextElementSibling;
      else this.content.insertBefore(child.box, next);
    }
  }
}

class FormControl extends Control {
  constructor(id, name, write) {
    const frame = newElement('div', 'window', { role: 'region', 'aria-labelledby': `form-${id}-caption` });
    super(id, name, frame);
    const titleBar = newElement('div', 'title-bar');
    this.caption = newElement('span', 'title-caption', { id: `form-${id}-caption` });
    const closeBox = newElement('button', 'close-box', { type: 'button', 'aria-label': 'Close', title: 'Close' });
    closeBox.textContent = '×';
    closeBox.addEventListener('click', (event) => write(RecordKind.Close, id, 0, event));
    titleBar.append(this.caption, closeBox);
    this.content = newElement('div', 'client');
    frame.append(titleBar, this.content);
    frame.hidden = true; // until the program's main loop shows it
  }

  // Left and Top place the window on a desktop; the page has only one place for it.
  setBounds(left, top, width, height) {
    Object.assign(this.content.style, { width: `${width}px`, height: `${height}px` });
  }

  setCaption(text) {
    this.caption.textContent = text;
  }
}

class PanelControl extends Control {
  constructor(id, name) {
    super(id, name, newElement('div', 'control panel'));
  }
}

class LabelControl extends Control {
  constructor(id, name) {
    super(id, name, newElement('span', 'control label'));
  }

  setCaption(text) {
    this.box.textContent = text;
  }
}

class ButtonControl extends Control {
  constructor(id, name, write) {
    super(id, name, newElement('button', 'control push-button', { type: 'button' }));
    this.box.addEventListener('click', (event) => write(RecordKind.Click, id, 0, event));
  }

  setCaption(text) {
    this.box.textContent = text;
  }
}

class CheckBoxControl extends Control {
  constructor(id, name, write) {
    const box = newElement('label', 'control check-box');
    const input = newElement('input', '', { type: 'checkbox' });
    super(id, name, box, input);
    this.text = newElement('span');
    box.append(input, this.text);
    input.addEventListener('click', (event) => {
      // The click has already flipped the box: that is the state asked for. The component
      // decides, and sends the state back.
      const asked = input.checked;
      event.preventDefault();
      write(RecordKind.Toggle, id, asked ? 1 : 0, event);
    });
  }

  setCaption(text) {
    this.text.textContent = text;
  }

  setChecked(checked) {
    this.element.checked = checked;
  }
}

class ListBoxControl extends Control {
  constructor(id, name, log, announcer) {
    const list = new LogList(log.lines, `control-${id}`);
    super(id, name, list.element);
    this.box.classList.add('control');
    this.list = list;
    this.log = log;
    this.announcer = announcer;
  }

  setCaption(text) {
    this.box.setAttribute('aria-label', text);
  }

  addLines(lines) {
    const receivedAt = performance.now();
    for (const line of lines) {
      this.log.lines.push(line);
      this.log.times.push(receivedAt);
    }
    this.list.redrawSoon();
    this.announcer.announce(lines);
  }
}

// The program's window, built and changed by the ops the Worker sends, in order.
class ProgramWindow {
  // `page` gives what the controls reach beyond the window: `host` (where the form goes),
  // `write` (the ring), `log`, `announcer`, `boxes`, `shown()` and `heartbeat()`.
  constructor(page) {
    this.page = page;
    this.controls = new Map();
    this.focusWanted = null;
  }

  apply(op) {
    const [kind, ...args] = op;
    const handler = this.handlers[kind];
    if (!handler) throw new Error(`unknown change "${kind}"`);
    handler.apply(this, args);
  }

  control(id) {
    const found = this.controls.get(id);
    if (!found) throw new Error(`no control ${id}`);
    return found;
  }

  make(id, className, name) {
    const { write, log, announcer } = this.page;
    switch (className) {
      case 'TForm': return new FormControl(id, name, write);
      case 'TPanel': return new PanelControl(id, name);
      case 'TLabel': return new LabelControl(id, name);
      case 'TButton': return new ButtonControl(id, name, write);
      case 'TCheckBox': return new CheckBoxControl(id, name, write);
      case 'TListBox': return new ListBoxControl(id, name, log, announcer);
      default: throw new Error(`unknown control class "${className}"`);
    }
  }

  handlers = {
    control(id, parentId, className, name) {
      const made = this.make(id, className, name);
      made.parent = parentId === -1 ? null : this.control(parentId);
      this.controls.set(id, made);
      if (made.parent) {
        made.parent.children.push(made);
        made.parent.orderChildren();
      } else {
        this.page.host.append(made.box);
      }
    },
    bounds(id, left, top, width, height) {
      this.control(id).setBounds(left, top, width, height);
    },
    caption(id, text) {
      const target = this.control(id);
      target.setCaption(text);
      if (target.name === HEARTBEAT_LABEL) this.page.heartbeat(text);
    },
    checked(id, checked) {
      this.control(id).setChecked(checked);
    },
    lines(id, lines) {
      this.control(id).addLines(lines);
    },
    visible(id, visible) {
      const target = this.control(id);
      target.setVisible(visible);
      if (visible && !target.parent) {
        this.page.shown();
        if (this.focusWanted) this.focusWanted.element.focus();
      }
    },
    // Remembered, since a hidden window cannot take the focus yet.
    focus(id) {
      this.focusWanted = this.control(id);
      this.focusWanted.element.focus();
    },
    tabOrder(id, order) {
      const target = this.control(id);
      target.tabOrder = order;
      if (target.parent) target.parent.orderChildren();
    },
    gone(id) {
      const target = this.control(id);
      target.box.remove();
      if (target.parent) target.parent.children.splice(target.parent.children.indexOf(target), 1);
      this.controls.delete(id);
      if (this.focusWanted === target) this.focusWanted = null;
    },
    errorBox(serial, caption, text) {
      this.page.boxes.show(serial, caption, text);
    },
  };
}

// What stands in the window's place when there is no window: starting, ended, failed.
class RunStatus {
  constructor(host, text, restart) {
    this.host = host;
    this.text = text;
    this.restart = restart;
  }

  show(words, offerRestart) {
    this.text.textContent = words;
    this.restart.hidden = !offerRestart;
    this.host.hidden = false;
  }

  clear() {
    this.host.hidden = true;
  }
}

function offerDownload(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
  const link = newElement('a', '', { href: url, download: name, hidden: '' });
  document.body.append(link);
  link.click();
  link.remove();
  // Revoked later rather than at once: the download reads the URL after this returns.
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_LIFETIME_MS);
}

// One start of the program: its Worker, its ring, its window and what it produced.
class Run {
  constructor(ui) {
    this.ui = ui;
    this.log = { lines: [], times: [] };
    this.downloads = [];
    this.ended = null;
    this.opsReceived = 0;
    this.firstHeartbeatAt = null;
    this.ring = new InputRing();
    const write = (kind, id, value, event) => this.ring.write(kind, id, value, event);
    this.boxes = new ErrorBoxes(ui.desktop, ui.windowSlot, (serial, event) =>
      write(RecordKind.ErrorBoxClosed, serial, 0, event));
    this.window = new ProgramWindow({
      host: ui.windowSlot,
      write,
      log: this.log,
      announcer: ui.announcer,
      boxes: this.boxes,
      shown: () => ui.status.clear(),
      heartbeat: (text) => this.heartbeat(text),
    });

    ui.status.show('Starting the program…', false);
    this.worker = new Worker('vantrel-worker.js');
    this.worker.onmessage = (event) => this.received(event.data);
    this.worker.onerror = (event) => this.finish(`The program could not run: ${event.message || 'its worker failed to load'}.`);
    this.worker.onmessageerror = () => this.finish('The program could not run: a message from it could not be read.');
    this.worker.postMessage({ type: 'start', ring: this.ring.buffer });
  }

  received(message) {
    try {
      switch (message.type) {
        case 'ops':
          for (const op of message.ops) {
            this.window.apply(op);
            this.opsReceived += 1;
          }
          break;
        case 'download':
          this.downloads.push(Object.freeze({ name: message.name, bytes: message.bytes }));
          offerDownload(message.name, message.bytes);
          this.ui.scenarios.takeDownload(message.name, message.bytes);
          break;
        case 'stack':
          this.ui.stackView.show(message.view);
          break;
        case 'ended':
          this.ended = message.status;
          this.finish(`The program has ended with exit status ${message.status}.`);
          break;
        case 'failed':
          this.finish(`The program stopped: ${message.text}`);
          break;
        default:
          throw new Error(`unknown message "${message.type}"`);
      }
    } catch (error) {
      this.finish(`The page could not follow the program: ${error.message}.`);
      throw error;
    }
    this.ring.flush();
  }

  heartbeat(text) {
    if (this.firstHeartbeatAt === null && /^\s*-?\d+\s*$/.test(text)) this.firstHeartbeatAt = performance.now();
  }

  // The window stays as the program left it, taking no more input.
  finish(words) {
    this.boxes.removeAll();
    this.ui.windowSlot.inert = true;
    this.ui.status.show(words, true);
  }

  stop() {
    this.worker.terminate();
    this.ring.stop();
    this.boxes.removeAll();
    this.ui.windowSlot.replaceChildren();
    this.ui.windowSlot.inert = false;
    this.ui.announcer.clear();
    this.ui.stackView.clear();
  }
}

function startPage() {
  let run = null;
  const scenarios = startScenarioPanel({
    exportSession: (event) => {
      if (!run) return false;
      run.ring.write(RecordKind.ExportScenario, 0, 0, event);
      return true;
    },
  });
  const ui = {
    desktop: document.getElementById('desktop'),
    windowSlot: document.getElementById('window-slot'),
    announcer: new LineAnnouncer(document.getElementById('log-announcer')),
    status: new RunStatus(
      document.getElementById('run-status'),
      document.getElementById('run-status-text'),
      document.getElementById('restart'),
    ),
    scenarios,
    stackView: new StackView(document.getElementById('stack-view')),
  };

  window.vantrelPage = Object.freeze({
    lines: () => (run ? run.log.lines.slice() : []),
    lineTimes: () => (run ? run.log.times.slice() : []),
    get ended() { return run ? run.ended : null; },
    get downloads() { return run ? run.downloads.slice() : []; },
    get opsReceived() { return run ? run.opsReceived : 0; },
    get firstHeartbeatAt() { return run ? run.firstHeartbeatAt : null; },
    control: (name) => document.querySelector(`[data-name="${CSS.escape(name)}"]`),
  });
  window.vantrelStack = Object.freeze({
    text: () => ui.stackView.text,
    rows: () => ui.stackView.rows(),
    views: () => ui.stackView.viewsDrawn,
  });

  if (!self.crossOriginIsolated || typeof SharedArrayBuffer === 'undefined') {
    ui.status.clear();
    document.getElementById('not-isolated').hidden = false;
    return;
  }
  const start = () => {
    if (run) run.stop();
    run = new Run(ui);
  };
  document.getElementById('restart').addEventListener('click', start);
  start();
}

startPage();
