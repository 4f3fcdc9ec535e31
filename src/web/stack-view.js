// The live call stack under the program's window: the snapshots of the last ten seconds of
// the call stack and the queue that the Worker sends about five times a second, drawn as the
// desktop's "Call stack" window draws them, with its line of text, its legend and the rows a
// screen reader reads.
//
// Time runs to the right, now at the right edge, and the stack grows upwards, one row per
// nesting level. A moment falls in a whole pixel column on a grid fixed to the program's
// clock, not to the snapshot's moment, so the picture moves by whole columns and does not
// shimmer. Each row is painted column by column into a strip and drawn as runs of one colour:
// the cost follows the pixels, not the bars, and a standstill five hundred levels deep costs
// what a shallow one does.

const PICTURE_HEIGHT = 300;
const TOP_MARGIN = 4;
const RIGHT_MARGIN = 8;
const LEVEL_WIDTH = 50;
const LEVEL_NUMBER_HEIGHT = 14; // a level number and the gap it keeps to the next
const AXIS_HEIGHT = 20;
// The queue lane: sub-rows for entries waiting at once, under a gap below the plot.
const LANE_ROWS = 3;
const LANE_ROW_HEIGHT = 14;
const LANE_GAP = 4;
const PLOT_HEIGHT = PICTURE_HEIGHT - TOP_MARGIN - LANE_GAP - LANE_ROWS * LANE_ROW_HEIGHT - AXIS_HEIGHT;
const MAX_ROW_HEIGHT = 18;
// Thin rows still keep a gap, so that each level stays a row of its own.
const MIN_ROW_HEIGHT = 4;
// Where even thin rows would not fit, the top few levels keep rows of their own above the fold.
const LEVELS_KEPT_ON_TOP = 3;
const LABEL_HEIGHT = 18;
const LABEL_GAP = 2; // between labels moved up off each other
const LEADER_LENGTH = 12; // the shortest line from a label to its bar
const FAILED_END_WIDTH = 3;
const FONT = '12px system-ui, sans-serif';

const BACKGROUND = '#ffffff';
const PLOT_BACKGROUND = '#f6f7f9';
const INK = '#1d2630';
const GREY = '#46525e';

// The legend lists the five run states first, then the queue's shades.
const STATE_ENTRIES = 5;
const MARK_ENTRIES = [
  ['holds', 'holds a flag a run above waits for'],
  ['waits', 'waits for that flag'],
  ['folded', 'levels folded into one row'],
  ['failed', 'left by an exception'],
];
// A routine's run that has taken its busy flag computes first; one still waiting for it may
// be in a pump call too, under the ticks its wait loop dispatched.
const PAST_ITS_WAIT = new Set(['Computing', 'Calling']);

const clamp = (value, low, high) => Math.min(Math.max(value, low), high);

// "2.3 s"
const secondsOf = (milliseconds) => `${(milliseconds / 1000).toFixed(1)} s`;

const nameOf = (bar) => (bar.routine ? `${bar.name} (${bar.sender})` : bar.name);

const runOf = (bar) => `${bar.sender}'s run`;

const isHeld = (item, now) => item.heldSince !== null && item.heldSince <= now;

function legendColour(view, label) {
  const entry = view.legend.find((candidate) => candidate.label === label);
  return entry ? entry.colour : GREY;
}

function setMarkPen(context, kind, width, standstillColour) {
  context.setLineDash(kind === 'waits' ? [3, 3] : []);
  context.strokeStyle = kind === 'folded' ? GREY : standstillColour;
  context.lineWidth = kind === 'folded' ? 1 : width;
}

// Where a moment goes: a whole column of the plot, counted on the program's clock.
class TimeAxis {
  constructor(view, plot) {
    this.moment = view.now;
    this.columnTime = Math.max(view.span, 1) / plot.width;
    this.nowColumn = Math.floor(view.now / this.columnTime);
    this.right = plot.x + plot.width;
    this.columns = plot.width;
  }

  // `time` null: still going on now.
  x(time) {
    const at = time === null ? this.moment : Math.min(time, this.moment);
    return this.right - clamp(this.nowColumn - Math.floor(at / this.columnTime), 0, this.columns);
  }
}

// Which levels share one row: those above a standstill's waiting run, where every later tick
// stacks one more waiting run, as on the desktop; where even that leaves too many rows, all
// but the lowest levels and the top few.
function foldOf(view, depth, maxRows) {
  const waiting = view.standstill && view.bars.find((bar) => bar.number === view.standstill.waiting);
  if (waiting && depth > waiting.depth + 1 && waiting.depth + 1 <= maxRows)
    return { from: waiting.depth + 1, to: depth };
  if (depth <= maxRows) return null;
  return { from: maxRows - LEVELS_KEPT_ON_TOP, to: depth - LEVELS_KEPT_ON_TOP };
}

// The plot's rows from the bottom, 1 being level 1; the folded levels take the row `fold.from`.
class StackRows {
  constructor(depth, fold, plot) {
    this.fold = fold;
    this.count = fold ? depth - (fold.to - fold.from) : depth;
    this.height = clamp(plot.height / this.count, MIN_ROW_HEIGHT, MAX_ROW_HEIGHT);
    this.bottom = plot.y + plot.height;
    this.gap = this.height >= 8 ? 1 : 0.5;
  }

  isFolded(depth) {
    return this.fold !== null && depth >= this.fold.from && depth <= this.fold.to;
  }

  rowOf(depth) {
    if (this.fold === null || depth < this.fold.from) return depth;
    return depth <= this.fold.to ? this.fold.from : depth - (this.fold.to - this.fold.from);
  }

  isFoldedRow(row) {
    return this.fold !== null && row === this.fold.from;
  }

  // The level a row shows; the folded row's lowest.
  levelOf(row) {
    return this.fold !== null && row > this.fold.from ? row + this.fold.to - this.fold.from : row;
  }

  levelText(row) {
    return this.isFoldedRow(row) ? `${this.fold.from}\u2013${this.fold.to}` : String(this.levelOf(row));
  }

  top(row) {
    return this.bottom - row * this.height;
  }
}

// Each row's colour column by column, as the bars paint it in their order, a later bar over
// an earlier one. Colours are kept as small numbers; 0 is none.
class ColumnStrips {
  constructor() {
    this.cells = new Uint8Array(0);
    this.colours = [null];
    this.numbers = new Map();
  }

  reset(rows, columns) {
    this.columns = columns;
    const size = (rows + 1) * columns;
    if (this.cells.length < size) this.cells = new Uint8Array(size);
    else this.cells.fill(0, 0, size);
  }

  numberOf(colour) {
    let number = this.numbers.get(colour);
    if (number === undefined) {
      number = this.colours.length;
      this.colours.push(colour);
      this.numbers.set(colour, number);
    }
    return number;
  }

  // Columns `from` to `to` (not included) of `row`, clipped to the strip.
  paint(row, from, to, colour) {
    const start = clamp(from, 0, this.columns);
    const end = clamp(to, 0, this.columns);
    if (end > start) this.cells.fill(this.numberOf(colour), row * this.columns + start, row * this.columns + end);
  }

  // Calls `draw(from, to, colour)` once for each run of one colour in `row`.
  forEachRun(row, draw) {
    const base = row * this.columns;
    let from = 0;
    for (let column = 1; column <= this.columns; column += 1) {
      const number = this.cells[base + from];
      if (column < this.columns && this.cells[base + column] === number) continue;
      if (number !== 0) draw(from, column, this.colours[number]);
      from = column;
    }
  }
}

// One snapshot laid out at a width: where its bars, labels and queue entries go, what its
// rows say, and how it is painted.
class StackPicture {
  // `measure(text)` gives the width of `text` in the picture's font.
  constructor(view, width, measure) {
    this.view = view;
    this.width = width;
    this.plot = { x: LEVEL_WIDTH, y: TOP_MARGIN, width: Math.max(width - LEVEL_WIDTH - RIGHT_MARGIN, 1), height: PLOT_HEIGHT };
    this.lane = { x: this.plot.x, y: this.plot.y + PLOT_HEIGHT + LANE_GAP, width: this.plot.width, height: LANE_ROWS * LANE_ROW_HEIGHT };
    this.axis = new TimeAxis(view, this.plot);
    this.stack = view.bars.slice(view.bars.length - Math.min(view.onStack, view.bars.length));
    this.stackByNumber = new Map(this.stack.map((bar) => [bar.number, bar]));
    this.stackByDepth = new Map(this.stack.map((bar) => [bar.depth, bar]));
    let depth = 1;
    for (const bar of view.bars) depth = Math.max(depth, bar.depth);
    this.rows = new StackRows(depth, foldOf(view, depth, Math.floor(PLOT_HEIGHT / MIN_ROW_HEIGHT)), this.plot);
    // A bar's outline: its first mark.
    this.marks = new Map();
    for (const mark of view.marks) if (!this.marks.has(mark.bar)) this.marks.set(mark.bar, mark.kind);
    this.foldedText = '';
    this.labels = this.placeLabels(measure);
    this.laneItems = this.placeLane(measure);
  }

  place(bar) {
    const left = this.axis.x(bar.begin);
    const right = Math.max(this.axis.x(bar.end), left + 2);
    const top = this.rows.top(this.rowOf(bar)) + this.rows.gap;
    return { x: left, y: top, width: right - left, height: this.rows.height - 2 * this.rows.gap };
  }

  rowOf(bar) {
    return this.rows.rowOf(bar.depth);
  }

  // "holds Function1", "waits for Function1": what a bar on the stack does with the flags a
  // run above waits for.
  dealingsOf(bar) {
    const dealings = [];
    for (const hold of this.view.flags) {
      if (hold.waiter === null) continue;
      if (bar.number === hold.holder) dealings.push(`holds ${hold.flag}`);
      else if (bar.number === hold.waiter) dealings.push(`waits for ${hold.flag}`);
    }
    return dealings;
  }

  placeLabels(measure) {
    const wanted = [];
    for (const mark of this.view.marks) {
      const bar = this.stackByNumber.get(mark.bar);
      if (bar && !this.rows.isFolded(bar.depth))
        wanted.push({ row: this.rowOf(bar), text: mark.text, kind: mark.kind, bar: this.place(bar) });
    }
    const { fold } = this.rows;
    if (fold !== null) {
      let waiting = 0;
      let foldedDealings = '';
      for (const bar of this.stack) {
        if (!this.rows.isFolded(bar.depth)) continue;
        if (bar.routine && !bar.segments.some((segment) => PAST_ITS_WAIT.has(segment.state))) waiting += 1;
        for (const dealing of this.dealingsOf(bar)) foldedDealings += `; level ${bar.depth} ${dealing}`;
      }
      const runs = waiting === 1 ? '1 more run waits' : `${waiting} more runs wait`;
      this.foldedText = `levels ${this.rows.levelText(fold.from)}: ${runs}${foldedDealings}`;
      const row = { x: this.plot.x, y: this.rows.top(fold.from), width: this.plot.width, height: this.rows.height };
      wanted.push({ row: fold.from, text: this.foldedText, kind: 'folded', bar: row });
    }
    wanted.sort((a, b) => a.row - b.row);

    // From the bottom up, each at its bar's right end, over the bar, moved up off the one
    // below; a bar shorter than its label, with room left of it, keeps its outline in view
    // with the label before it.
    const labels = [];
    const plotRight = this.plot.x + this.plot.width;
    let ceiling = this.plot.y + this.plot.height;
    for (const want of wanted) {
      const width = measure(want.text) + 10;
      const middle = want.bar.y + want.bar.height / 2;
      const before = want.bar.width < width + LEADER_LENGTH && want.bar.x - this.plot.x > width + 2 * LEADER_LENGTH;
      const right = before ? want.bar.x - LEADER_LENGTH : Math.min(want.bar.x + want.bar.width, plotRight) - 3;
      const left = Math.max(right - width, this.plot.x + 2);
      const top = Math.max(Math.min(middle - LABEL_HEIGHT / 2, ceiling - LABEL_GAP - LABEL_HEIGHT), this.plot.y + 1);
      ceiling = top;
      const box = { x: left, y: top, width, height: LABEL_HEIGHT };
      const point = { x: before ? want.bar.x : left + width / 2, y: middle };
      const led = point.x < box.x || point.x > box.x + width || point.y < top || point.y > top + LABEL_HEIGHT;
      labels.push({ text: want.text, kind: want.kind, box, point, led });
    }
    return labels;
  }

  // Each entry in the lowest sub-row it does not overlap, or, with all of them taken, the one
  // that ends first; named inside its bar where that fits, else, still waiting, before it.
  placeLane(measure) {
    const shown = this.view.queue.slice().sort((a, b) => a.since - b.since || a.number - b.number);
    const ends = new Array(LANE_ROWS).fill(-Infinity);
    return shown.map((item) => {
      const left = this.axis.x(item.since);
      // Input taken at once shows as a sliver, its taken mark.
      const right = Math.max(this.axis.x(item.end), left + 2);
      let row = ends.findIndex((end) => end < left);
      if (row < 0) row = ends.indexOf(Math.min(...ends));
      ends[row] = right;
      const box = { x: left, y: this.lane.y + row * LANE_ROW_HEIGHT + 1, width: right - left, height: LANE_ROW_HEIGHT - 2 };
      const waiting = item.end === null;
      const nameWidth = measure(item.label) + 6;
      let nameBox = null;
      if (box.width > nameWidth) nameBox = { ...box, x: box.x + 3, width: box.width - 3, inside: true };
      else if (waiting) {
        const nameRight = Math.min(box.x - 2, box.x + box.width);
        nameBox = { x: Math.max(nameRight - nameWidth, this.lane.x), y: box.y, width: nameWidth, height: box.height, inside: false };
      }
      return { item, box, nameBox, waiting };
    });
  }

  // One line a row, from the bottom, then one for each entry of the lane, as the desktop
  // window's rows read: "Level 2: Function1, Timer1's run, inside a pump call, holds Function1",
  // "Queue: SaveLog click, waited 0.3 s, taken".
  rowTexts() {
    const texts = [];
    for (let row = 1; row <= this.rows.count; row += 1) {
      if (this.rows.isFoldedRow(row)) {
        texts.push(this.foldedText[0].toUpperCase() + this.foldedText.slice(1));
        continue;
      }
      const level = this.rows.levelOf(row);
      const bar = this.stackByDepth.get(level);
      if (!bar) {
        texts.push(`Level ${level}: nothing now`);
        continue;
      }
      const state = bar.segments.length > 0 ? bar.segments.at(-1).label : 'running';
      const parts = [`Level ${level}: ${bar.name}`];
      if (bar.routine) parts.push(runOf(bar));
      parts.push(state, ...this.dealingsOf(bar));
      texts.push(parts.join(', '));
    }
    for (const { item, waiting } of this.laneItems) {
      let text = `Queue: ${item.name}`;
      if (waiting) text += isHeld(item, this.view.now) ? ', held' : ', waiting';
      else text += `, waited ${secondsOf(item.end - item.since)}, ${item.ending === 'Dropped' ? 'dropped' : 'taken'}`;
      texts.push(text);
    }
    return texts;
  }

  paint(context, strips) {
    const { plot, lane } = this;
    context.fillStyle = BACKGROUND;
    context.fillRect(0, 0, this.width, PICTURE_HEIGHT);
    context.font = FONT;
    context.textBaseline = 'middle';
    context.fillStyle = PLOT_BACKGROUND;
    context.fillRect(plot.x, plot.y, plot.width, plot.height);
    context.fillRect(lane.x, lane.y, lane.width, lane.height);
    this.paintAxis(context);
    this.paintLevels(context);
    context.save();
    context.beginPath();
    context.rect(lane.x, lane.y, lane.width, lane.height);
    context.clip();
    this.paintLane(context);
    context.restore();
    context.save();
    context.beginPath();
    context.rect(plot.x, plot.y, plot.width, plot.height);
    context.clip();
    this.paintBars(context, strips);
    for (const label of this.labels) this.paintLabel(context, label);
    context.restore();
  }

  // Now at the right edge, a mark every second, named every five.
  paintAxis(context) {
    const seconds = Math.floor(this.view.span / 1000);
    const right = this.plot.x + this.plot.width;
    const bottom = this.lane.y + this.lane.height;
    context.strokeStyle = GREY;
    context.fillStyle = GREY;
    context.lineWidth = 1;
    context.setLineDash([]);
    context.textBaseline = 'top';
    context.beginPath();
    for (let back = 0; back <= seconds && seconds > 0; back += 1) {
      const x = Math.round(right - (back / seconds) * this.plot.width) - 0.5;
      context.moveTo(x, bottom);
      context.lineTo(x, bottom + 4);
      if (back === 0) {
        context.textAlign = 'right';
        context.fillText('now', right, bottom + 5);
      } else if (back % 5 === 0) {
        context.textAlign = 'center';
        context.fillText(`-${back} s`, x, bottom + 5);
      }
    }
    context.stroke();
    context.textBaseline = 'middle';
  }

  paintLevels(context) {
    const { rows } = this;
    const every = rows.height >= 12 ? 1 : rows.height >= 5 ? 5 : 10;
    context.fillStyle = GREY;
    context.textAlign = 'right';
    // The folded row's levels always; no other number on top of them.
    const clearOfFold = (row) => rows.fold === null || Math.abs(row - rows.fold.from) * rows.height >= LEVEL_NUMBER_HEIGHT;
    for (let row = 1; row <= rows.count; row += 1) {
      if (rows.isFoldedRow(row) || ((row === 1 || rows.levelOf(row) % every === 0) && clearOfFold(row)))
        context.fillText(rows.levelText(row), LEVEL_WIDTH - 6, rows.top(row) + rows.height / 2);
    }
    context.fillText('queue', LEVEL_WIDTH - 6, this.lane.y + LANE_ROW_HEIGHT / 2);
    context.textAlign = 'left';
  }

  paintBars(context, strips) {
    const { axis, rows, view } = this;
    const handler = legendColour(view, 'handler');
    strips.reset(rows.count, this.plot.width);
    for (const bar of view.bars) {
      const row = this.rowOf(bar);
      const left = axis.x(bar.begin) - this.plot.x;
      const right = Math.max(axis.x(bar.end) - this.plot.x, left + 2);
      strips.paint(row, left, right, handler);
      for (const segment of bar.segments) {
        if (segment.state === 'Handler') continue;
        // At least a column, but inside the bar.
        const from = axis.x(segment.begin) - this.plot.x;
        const to = Math.max(axis.x(segment.end) - this.plot.x, from + 1);
        strips.paint(row, Math.max(from, left), Math.min(to, right), segment.colour);
      }
      if (bar.failed) strips.paint(row, right - FAILED_END_WIDTH, right, view.standstillColour);
    }
    const height = rows.height - 2 * rows.gap;
    for (let row = 1; row <= rows.count; row += 1) {
      const top = rows.top(row) + rows.gap;
      strips.forEachRun(row, (from, to, colour) => {
        context.fillStyle = colour;
        context.fillRect(this.plot.x + from, top, to - from, height);
      });
    }

    // Outlines and names, on the rows of single levels; the folded row's bars overlap, and
    // its label tells what they are. A marked bar is named by its label.
    context.fillStyle = '#ffffff';
    for (const bar of view.bars) {
      if (rows.isFolded(bar.depth)) continue;
      const box = this.place(bar);
      const mark = this.marks.get(bar.number);
      if (mark) {
        setMarkPen(context, mark, 2, view.standstillColour);
        context.strokeRect(box.x + 1, box.y + 1, box.width - 2, box.height - 2);
      } else if (box.height >= 10) {
        const name = nameOf(bar);
        if (box.width > context.measureText(name).width + 8) context.fillText(name, box.x + 4, box.y + box.height / 2);
      }
    }
  }

  paintLabel(context, label) {
    const { box, point } = label;
    if (label.led) {
      // From the edge of the label nearest the bar.
      context.setLineDash([]);
      context.strokeStyle = INK;
      context.lineWidth = 1;
      context.beginPath();
      context.moveTo(clamp(point.x, box.x, box.x + box.width), clamp(point.y, box.y, box.y + box.height));
      context.lineTo(point.x, point.y);
      context.stroke();
      context.fillStyle = INK;
      context.beginPath();
      context.arc(point.x, point.y, 2, 0, 2 * Math.PI);
      context.fill();
    }
    context.fillStyle = BACKGROUND;
    context.fillRect(box.x, box.y, box.width, box.height);
    setMarkPen(context, label.kind, 1.5, this.view.standstillColour);
    context.strokeRect(box.x, box.y, box.width, box.height);
    context.fillStyle = INK;
    context.textAlign = 'center';
    context.fillText(label.text, box.x + box.width / 2, box.y + box.height / 2);
    context.textAlign = 'left';
  }

  paintLane(context) {
    const { view } = this;
    const tickDue = legendColour(view, 'tick due');
    for (const { item, box, nameBox, waiting } of this.laneItems) {
      context.fillStyle = item.colour;
      context.fillRect(box.x, box.y, box.width, box.height);
      // A held tick was due before the stack guard held it.
      const held = isHeld(item, view.now);
      if (held && item.heldSince > item.since) {
        context.fillStyle = tickDue;
        context.fillRect(box.x, box.y, Math.min(this.axis.x(item.heldSince), box.x + box.width) - box.x, box.height);
      }
      if (!waiting) {
        // The moment it was taken; a dropped entry ends hollow.
        context.fillStyle = item.ending === 'Dropped' ? BACKGROUND : INK;
        context.fillRect(box.x + box.width - 2, box.y, 2, box.height);
      }
      if (nameBox === null) continue;
      if (nameBox.inside) {
        context.fillStyle = item.kind === 'Tick' && !held ? INK : '#ffffff';
        context.textAlign = 'left';
        context.fillText(item.label, nameBox.x, nameBox.y + nameBox.height / 2);
        continue;
      }
      // Over what waited earlier in its sub-row, outlined in its shade.
      context.fillStyle = BACKGROUND;
      context.fillRect(nameBox.x, nameBox.y, nameBox.width, nameBox.height);
      context.setLineDash([]);
      context.strokeStyle = item.colour;
      context.lineWidth = 1;
      context.strokeRect(nameBox.x + 0.5, nameBox.y + 0.5, nameBox.width - 1, nameBox.height - 1);
      context.fillStyle = INK;
      context.textAlign = 'center';
      context.fillText(item.label, nameBox.x + nameBox.width / 2, nameBox.y + nameBox.height / 2);
      context.textAlign = 'left';
    }
  }
}

function newElement(tag, className, attributes = {}) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  return made;
}

function legendEntry(swatchClass, label, colour) {
  const entry = newElement('li');
  const swatch = newElement('span', `stack-view-swatch ${swatchClass}`, { 'aria-hidden': 'true' });
  if (colour) swatch.style.setProperty('--swatch', colour);
  entry.append(swatch, label);
  return entry;
}

// The section's contents: a heading with the Hide/Show toggle, then the line of text, the
// legend, the picture and the rows, which appear with the first snapshot and go at a restart.
export class StackView {
  constructor(section) {
    this.section = section;
    this.latest = null;
    this.viewsDrawn = 0;
    this.hidden = false;
    this.width = 0;
    this.legendKey = '';
    this.strips = new ColumnStrips();

    this.head = newElement('div', 'stack-view-head');
    const title = newElement('h2');
    title.textContent = 'Call stack';
    this.toggle = newElement('button', 'stack-view-toggle', {
      type: 'button', 'aria-expanded': 'true', 'aria-controls': 'stack-view-body',
    });
    this.toggle.textContent = 'Hide';
    this.toggle.addEventListener('click', () => this.setHidden(!this.hidden));
    this.head.append(title, this.toggle);

    this.body = newElement('div', 'stack-view-body', { id: 'stack-view-body' });
    this.textLine = newElement('p', 'stack-view-text', { 'aria-live': 'polite' });
    this.legend = newElement('div', 'stack-view-legend', { role: 'group', 'aria-label': 'Legend' });
    this.canvas = newElement('canvas', 'stack-view-picture', {
      role: 'img',
      'aria-label': 'The last ten seconds of the call stack and the queue; the rows follow as a list.',
    });
    this.canvas.style.height = `${PICTURE_HEIGHT}px`;
    this.rowList = newElement('ul', 'visually-hidden', { 'aria-label': 'Stack rows' });
    this.body.append(this.textLine, this.legend, this.canvas, this.rowList);

    // A new width lays the last snapshot out again.
    new ResizeObserver((entries) => {
      this.width = entries.at(-1).contentRect.width;
      if (this.latest && !this.hidden) this.present(this.latest);
    }).observe(this.canvas);
  }

  get text() {
    return this.textLine.textContent;
  }

  rows() {
    return Array.from(this.rowList.children, (row) => row.textContent);
  }

  show(view) {
    this.latest = view;
    if (!this.section.hasChildNodes()) this.section.append(this.head, this.body);
    if (this.hidden) return;
    this.present(view);
    this.viewsDrawn += 1;
  }

  // A new run starts with nothing to show.
  clear() {
    this.section.replaceChildren();
    this.latest = null;
    this.viewsDrawn = 0;
    this.textLine.textContent = '';
    this.rowList.replaceChildren();
  }

  setHidden(hidden) {
    this.hidden = hidden;
    this.body.hidden = hidden;
    this.toggle.textContent = hidden ? 'Show' : 'Hide';
    this.toggle.setAttribute('aria-expanded', String(!hidden));
    if (!hidden && this.latest) this.present(this.latest);
  }

  present(view) {
    // A screen reader hears the line again only when its words change.
    if (this.textLine.textContent !== view.text) this.textLine.textContent = view.text;
    this.showLegend(view);
    const width = this.width || this.canvas.clientWidth;
    if (width <= 0) return;
    const ratio = window.devicePixelRatio || 1;
    const pixelWidth = Math.round(width * ratio);
    const pixelHeight = Math.round(PICTURE_HEIGHT * ratio);
    if (this.canvas.width !== pixelWidth) this.canvas.width = pixelWidth;
    if (this.canvas.height !== pixelHeight) this.canvas.height = pixelHeight;
    const context = this.canvas.getContext('2d');
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.font = FONT;
    const picture = new StackPicture(view, width, (text) => context.measureText(text).width);
    picture.paint(context, this.strips);
    this.showRows(picture.rowTexts());
  }

  // Only rows whose words changed are rewritten, so a reader is not told the same again.
  showRows(texts) {
    const rows = this.rowList.children;
    texts.forEach((text, index) => {
      const row = rows[index] ?? this.rowList.appendChild(newElement('li'));
      if (row.textContent !== text) row.textContent = text;
    });
    while (rows.length > texts.length) this.rowList.lastElementChild.remove();
  }

  showLegend(view) {
    const key = view.standstillColour + JSON.stringify(view.legend);
    if (key === this.legendKey) return;
    this.legendKey = key;
    this.section.style.setProperty('--standstill', view.standstillColour);
    const group = (entries) => {
      const list = newElement('ul');
      list.append(...entries);
      return list;
    };
    this.legend.replaceChildren(
      group(view.legend.slice(0, STATE_ENTRIES).map(({ colour, label }) => legendEntry('fill', label, colour))),
      group(MARK_ENTRIES.map(([kind, label]) => legendEntry(kind, label, kind === 'failed' ? legendColour(view, 'handler') : null))),
      group(view.legend.slice(STATE_ENTRIES).map(({ colour, label }) => legendEntry('fill', label, colour))),
    );
  }
}
