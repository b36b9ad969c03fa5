// Whether a text holds a stretch too long to render as Markdown while it grows. The
// renderer parses the growing last block again for every chunk, so a block of many
// kilobytes (a word-framed answer is one paragraph however long it gets; a stored
// answer of megabytes without a blank line) would cost more per chunk than a frame has.
// Blocks end at blank lines (outside code fences too, mostly), so the longest stretch
// without one bounds the longest block.

/** A stretch without a blank line longer than this is drawn as plain text. */
export const LONGEST_MARKDOWN_STRETCH = 16 * 1024;

/**
 * An answer longer than this is drawn as plain text. Measured in WebKitGTK, a 20 KB Markdown
 * answer streams at a p95 of 14 ms per chunk, but one of 200 KB blocked the page for seconds
 * at a time and took minutes to draw (see README, Markdown answers); a model's answers
 * stay well below this.
 */
export const LONGEST_MARKDOWN_ANSWER = 64 * 1024;

/** True when an answer is drawn as plain text rather than Markdown (see above). */
export function showsAsPlainText(text: string): boolean {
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
