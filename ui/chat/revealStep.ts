// How many characters a long text shows more in the next frame while it is drawn in
// steps. Laying out the new characters is the page's main work in such a frame and its
// speed differs a lot between engines and machines (WebKitGTK took about 100 ms for a
// 32 K-character step where Chromium took 20), so the step follows the time the last
// one took to lay out: it shrinks when that ran long and grows again while it stays short.

export const FIRST_REVEAL_STEP = 4_096;
export const MIN_REVEAL_STEP = 2_048;
export const MAX_REVEAL_STEP = 65_536;
/** Layout longer than this for one step is too long: the next step is cut to fit. */
const LONG_LAYOUT_MS = 16;
/** What a cut step aims at, leaving room for the rest of the frame. */
const AIMED_LAYOUT_MS = 12;
/** A whole step laid out in less than this leaves room: the next step grows. */
const SHORT_LAYOUT_MS = 8;

export interface RevealSteps {
  first: number;
  min: number;
  max: number;
}

/** Steps of plain text. */
export const PLAIN_STEPS: RevealSteps = { first: FIRST_REVEAL_STEP, min: MIN_REVEAL_STEP, max: MAX_REVEAL_STEP };

/**
 * Steps of Markdown. Parsing and typesetting cost far more per character than laying out
 * plain text: WebKitGTK took 15 to 40 ms to parse a kilobyte of an answer dense with
 * tables and formulas, so Markdown starts with half a kilobyte and may go down to a few lines.
 */
export const MARKDOWN_STEPS: RevealSteps = { first: 512, min: 256, max: 32_768 };

/** The next step after `added` characters more took `layoutMs` to lay out (parse and render included). */
export function nextRevealStep(step: number, added: number, layoutMs: number, steps: RevealSteps = PLAIN_STEPS): number {
  let next = step;
  if (layoutMs > LONG_LAYOUT_MS) next = Math.min(step, (added * AIMED_LAYOUT_MS) / layoutMs);
  else if (layoutMs < SHORT_LAYOUT_MS && added >= step) next = step * 1.5;
  return Math.round(Math.min(steps.max, Math.max(steps.min, next)));
}
