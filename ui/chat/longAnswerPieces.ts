// Cuts a long answer into pieces of a few kilobytes that are drawn one by one, only near
// the screen (LongAnswer.tsx). The cut is found without the Markdown parser, from the
// lines alone, so a megabyte is cut in milliseconds however much of it is drawn.
//
// A piece ends before a line that surely begins a top-level block of its own: it follows a
// blank line, starts at the margin and is no list item (a list stays one list), and no
// code fence or display formula is open. Each piece then renders as that stretch of the
// whole text renders. A stretch without such a place is cut anyway once a piece grows too
// long: at a line feed (an open fence or formula is closed in the piece and opened again in
// the next one, so code stays code) or, in a line of many kilobytes (an answer in word
// pieces is one paragraph), after a space.
//
// Cuts depend only on the text before them, and a cut is made only where the next line is
// complete: a text that grows at its end keeps its earlier pieces, and the splitter goes on
// from its last cut instead of reading the whole text again.

/** A piece is cut at the first place that allows it once it holds this many characters. */
export const PIECE_TARGET = 1_024;
/**
 * Without such a place, a piece is cut anyway at this many characters. A piece is parsed
 * and drawn in one frame: WebKitGTK took up to 40 ms for a kilobyte of tables and formulas.
 */
export const PIECE_MOST = 2_048;

interface OpenBlock {
  /** The line that opened a fence or a display formula, repeated at the start of the next piece when a cut falls inside. */
  opening: string;
  /** The line that closes it, added to the end of a piece cut inside. */
  closing: string;
  /** Whether a line closes it. */
  closedBy: (line: string) => boolean;
}

/** Where the scan stands at a cut. */
interface ScanState {
  /** Offset in the text where the next piece begins. */
  at: number;
  /** Text the next piece begins with before the text's own (an open block's opening line). */
  prefix: string;
  /** A fence or display formula open at `at`. */
  open: OpenBlock | null;
  /** The line before `at` was blank. */
  afterBlank: boolean;
}

const START: ScanState = { at: 0, prefix: '', open: null, afterBlank: false };

const FENCE = /^\s*(`{3,}|~{3,})/;
const LIST_ITEM = /^([-*+]|\d{1,9}[.)])([ \t]|$)/;
const BLANK = /^[ \t\r]*$/;

/** The block a line opens, if it opens a fence or a display formula. */
function opens(line: string): OpenBlock | null {
  const fence = FENCE.exec(line);
  if (fence) {
    const marker = fence[1];
    const closing = new RegExp(`^\\s*${marker[0] === '`' ? '`' : '~'}{${marker.length},}\\s*$`);
    return { opening: line, closing: marker, closedBy: (next) => closing.test(next) };
  }
  const trimmed = line.trim();
  // "$$ x $$" on one line is a whole formula; "$$" alone (or "$$ x") opens one.
  if (trimmed.startsWith('$$') && !(trimmed.length > 4 && trimmed.endsWith('$$'))) {
    return { opening: line, closing: '$$', closedBy: (next) => next.trim().endsWith('$$') };
  }
  return null;
}

/** True when a line after a blank line surely starts a top-level block that is not a list item. */
function startsOwnBlock(line: string): boolean {
  return line.length > 0 && !/^\s/.test(line) && !LIST_ITEM.test(line);
}

/** Where to cut inside one long line: after the last space before `most`, or at `most`. */
function cutInsideLine(text: string, from: number, most: number): number {
  const space = text.lastIndexOf(' ', most - 1);
  if (space > from) return space + 1;
  const code = text.charCodeAt(most - 1);
  return code >= 0xd800 && code <= 0xdbff ? most - 1 : most;
}

/**
 * Scans from `state` and returns the pieces finished on the way (each cut ends one) and
 * the state after the last cut. The text after that is the unfinished last piece.
 */
function scan(text: string, state: ScanState): { pieces: string[]; state: ScanState } {
  const pieces: string[] = [];
  let { at: pieceStart, prefix, open, afterBlank } = state;
  let cutState = state;
  const cutAt = (cut: number) => {
    const body = text.slice(pieceStart, cut);
    // An open block is closed at the end of the piece and opened again in the next one.
    const closing = open ? `${body.endsWith('\n') ? '' : '\n'}${open.closing}\n` : '';
    pieces.push(prefix + body + closing);
    prefix = open ? `${open.opening}\n` : '';
    pieceStart = cut;
    cutState = { at: cut, prefix, open, afterBlank };
  };

  let lineStart = pieceStart;
  // The first line feed at or after the line's start (-1: none in the rest of the text, -2:
  // not searched yet), kept across cuts inside one line: a line of megabytes is searched once.
  let foundLineEnd = -2;
  for (;;) {
    if (foundLineEnd !== -1 && foundLineEnd < lineStart) foundLineEnd = text.indexOf('\n', lineStart);
    const lineEnd = foundLineEnd;
    const lineStop = lineEnd === -1 ? text.length : lineEnd;
    if (lineStop - pieceStart > PIECE_MOST) {
      // This line would take the piece past its most: cut before it, or inside it when it
      // alone is that long (its characters up to the cut are all there already).
      if (lineStart > pieceStart) {
        cutAt(lineStart);
      } else {
        afterBlank = false;
        cutAt(cutInsideLine(text, lineStart, pieceStart + PIECE_MOST));
        lineStart = pieceStart;
      }
      continue;
    }
    if (lineEnd === -1) break; // the last line is not complete yet
    const line = text.slice(lineStart, lineEnd);
    if (lineStart - pieceStart >= PIECE_TARGET && open === null && afterBlank && startsOwnBlock(line)) cutAt(lineStart);

    if (open) {
      if (open.closedBy(line)) open = null;
    } else {
      open = opens(line);
    }
    afterBlank = BLANK.test(line);
    lineStart = lineEnd + 1;
  }
  return { pieces, state: cutState };
}

/** The pieces of a whole text. */
export function splitLongAnswer(text: string): string[] {
  const { pieces, state } = scan(text, START);
  return [...pieces, state.prefix + text.slice(state.at)];
}

/**
 * The pieces of a text that grows at its end, each call going on from the last cut: a
 * chunk costs about the same however long the answer already is. A text that does not go
 * on from the previous one is cut from its start.
 */
export class LongAnswerSplitter {
  private finished: string[] = [];
  private state: ScanState = START;
  /** The last characters before the last cut, to check that a new text goes on from it. */
  private seam = '';

  split(text: string): string[] {
    const { at } = this.state;
    if (text.length < at || text.slice(Math.max(0, at - 64), at) !== this.seam) {
      this.finished = [];
      this.state = START;
    }
    const { pieces, state } = scan(text, this.state);
    if (pieces.length > 0) {
      this.finished = [...this.finished, ...pieces];
      this.state = state;
      this.seam = text.slice(Math.max(0, state.at - 64), state.at);
    }
    return [...this.finished, this.state.prefix + text.slice(this.state.at)];
  }
}

/** Pixels a line of the answer's text takes, and a character's usual width. */
const LINE_HEIGHT_PX = 23;
const CHARACTER_WIDTH_PX = 7;

/**
 * The height a piece likely takes at `width` pixels before it was ever drawn: its lines
 * wrapped at the usual character width, a blank line half a line. Drawing it then gives
 * the real height.
 */
export function estimatedHeight(piece: string, width: number): number {
  const perLine = Math.max(20, Math.floor(width / CHARACTER_WIDTH_PX));
  let lines = 0;
  let from = 0;
  while (from <= piece.length) {
    const end = piece.indexOf('\n', from);
    const length = (end === -1 ? piece.length : end) - from;
    lines += length === 0 ? 0.5 : Math.ceil(length / perLine);
    if (end === -1) break;
    from = end + 1;
  }
  return Math.round(lines * LINE_HEIGHT_PX);
}
