// Where a long answer drawn in steps is cut for the next frame. Cutting after a line feed
// keeps a half-drawn line (a table row, a formula) out of the picture; a text with no
// line feed near the end of the step is cut at the step's end, never between the two
// halves of a character outside the basic plane.

/** At most this share of a step is given up to end the cut at a line feed. */
const LINE_SEARCH_SHARE = 0.25;

/** The end of the part of `text` to draw when `wanted` characters may be drawn. */
export function revealCut(text: string, wanted: number): number {
  if (wanted >= text.length) return text.length;
  const lineEnd = text.lastIndexOf('\n', wanted - 1);
  if (lineEnd !== -1 && lineEnd + 1 >= wanted * (1 - LINE_SEARCH_SHARE)) return lineEnd + 1;
  const code = text.charCodeAt(wanted - 1);
  return code >= 0xd800 && code <= 0xdbff ? wanted - 1 : wanted;
}
