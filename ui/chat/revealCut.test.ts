import { revealCut } from './revealCut';

describe('where a long answer drawn in steps is cut', () => {
  const lines = 'a'.repeat(90) + '\n' + 'b'.repeat(20) + '\n' + 'c'.repeat(50);
  test.each([
    ['the whole text when it fits', 'short', 100, 5],
    ['after the last line feed near the end of the step', lines, 120, 112],
    ['at the step when the last line feed is far back', lines, 160, 160],
    ['at the step in a text without line feeds', 'x'.repeat(50), 20, 20],
    ['before a character outside the basic plane, not inside it', 'ab😀cd', 3, 2],
    ['after a character outside the basic plane', 'ab😀cd', 4, 4],
  ])('%s', (_name, text, wanted, cut) => {
    expect(revealCut(text, wanted)).toBe(cut);
  });
});
