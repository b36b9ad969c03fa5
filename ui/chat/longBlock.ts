// Whether an answer is too long to draw whole. The renderer parses the growing last
// block again for every chunk, so a block of many kilobytes (a word-framed answer is one
// paragraph however long it gets; a stored answer of megabytes without a blank line)
// would cost more per chunk than a frame has, and a long answer drawn whole blocks the
// page for seconds. Such an answer is drawn in pieces, only near the screen
// (LongAnswer.tsx). Blocks end at blank lines (outside code fences too, mostly), so the
// longest stretch without one bounds the longest block.

/** A stretch without a blank line longer than this makes an answer long. */
export const LONGEST_MARKDOWN_STRETCH = 16 * 1024;

/**
 * An answer longer than this is long. Measured in WebKitGTK, a 20 KB Markdown answer drawn
 * whole streams at a p95 of 14 ms per chunk, but one of 200 KB blocked the page for seconds
 * at a time and took minutes to draw (see README, Markdown answers).
 */
export const LONGEST_MARKDOWN_ANSWER = 64 * 1024;

/** True when an answer is drawn in pieces near the screen rather than whole (see above). */
export function isLongAnswer(text: string): boolean {
  return text.length > LONGEST_MARKDOWN_ANSWER || hasLongStretch(text);
}

const BLANK_LINE = /\n[ \t\r]*\n/g;

/** True when some stretch of `text` between blank lines is longer than `limit`. */
export function hasLongStretch(text: string, limit = LONGEST_MARKDOWN_STRETCH): boolean {
  if (text.length <= limit) return false;
  BLANK_LINE.lastIndex = 0;
  let from = 0;
  for (let match = BLANK_LINE.exec(text); match !== null; match = BLANK_LINE.exec(text)) {
    if (match.index - from > limit) return true;
    from = match.index + match[0].length;
  }
  return text.length - from > limit;
}
