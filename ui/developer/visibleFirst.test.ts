import { describe, expect, it } from 'vitest';
import { firstLines } from './visibleFirst';

describe('first lines of a source', () => {
  it.each([
    ['a\nb\nc\nd', 2, 'a\nb'],
    ['a\nb', 2, 'a\nb'],
    ['a\nb\n', 2, 'a\nb'],
    ['', 3, ''],
    ['one line', 1, 'one line'],
  ])('%j, %i lines → %j', (source, count, head) => {
    expect(firstLines(source, count)).toBe(head);
  });
});
