import { lastLineStart } from './lastLineStart';

/** Tops of a text drawn as lines of the given lengths, 20 px apart. */
function topsOfLines(lengths: number[]): (index: number) => number {
  const tops: number[] = [];
  lengths.forEach((length, line) => tops.push(...Array<number>(length).fill(100 + line * 20 + 0.25 * (line % 2))));
  return (index) => tops[index];
}

describe('last line start', () => {
  test.each([
    { lines: [5, 7], start: 5 },
    { lines: [3, 4, 1], start: 7 },
    { lines: [1, 1], start: 1 },
    { lines: [40, 40, 40, 40, 2], start: 160 },
  ])('lines $lines: the last one starts at $start', ({ lines, start }) => {
    const length = lines.reduce((sum, n) => sum + n, 0);
    expect(lastLineStart(length, topsOfLines(lines))).toBe(start);
  });

  test.each([
    { name: 'one line', length: 12, topOf: () => 100 },
    { name: 'one character', length: 1, topOf: () => 0 },
    { name: 'no layout (all zero)', length: 30, topOf: () => 0 },
    { name: 'no layout (not a number)', length: 30, topOf: () => NaN },
  ])('$name: no cut', ({ length, topOf }) => {
    expect(lastLineStart(length, topOf)).toBeNull();
  });

  test('asks for few positions on a long text', () => {
    const lines = Array<number>(500).fill(80);
    const topOf = vi.fn(topsOfLines(lines));
    expect(lastLineStart(40_000, topOf)).toBe(39_920);
    expect(topOf.mock.calls.length).toBeLessThan(30);
  });
});
