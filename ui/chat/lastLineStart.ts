// Where the last drawn line of a wrapped text begins, found from the vertical position of
// single characters. A text laid out from the start of a line always breaks into the same
// lines, so the lines above this point can be moved into a block of their own and never
// laid out again while the text keeps growing.

/**
 * The offset of the first character of the last line, or null when the text fits on one
 * line or has no usable layout (no measurements, as in a document without layout).
 * `topOf(i)` is the top edge of character i; tops never decrease along the text.
 */
export function lastLineStart(length: number, topOf: (index: number) => number): number | null {
  if (length < 2) return null;
  const lastTop = topOf(length - 1);
  const firstTop = topOf(0);
  // Half a pixel of tolerance: tops of one line may differ by rounding.
  if (!(lastTop - firstTop > 0.5)) return null;
  // The smallest index whose top is on the last line.
  let low = 1;
  let high = length - 1;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (topOf(middle) >= lastTop - 0.5) high = middle;
    else low = middle + 1;
  }
  return topOf(low - 1) < lastTop - 0.5 ? low : null;
}
