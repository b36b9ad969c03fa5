import { hasLongStretch } from './longBlock';

describe('a stretch too long to render as Markdown', () => {
  const para = (length: number) => 'w'.repeat(length);
  test.each([
    ['a short text', para(50), false],
    ['blocks each within the limit', [para(90), para(100), para(60)].join('\n\n'), false],
    ['one block over the limit in the middle', [para(90), para(101), para(60)].join('\n\n'), true],
    ['a growing last block over the limit', [para(90), para(101)].join('\n\n'), true],
    ['single line breaks do not end a block', Array.from({ length: 30 }, () => para(9)).join('\n'), true],
    ['blank lines holding spaces or a carriage return end a block', [para(90), para(90), para(90)].join('\n  \r\n'), false],
  ])('%s: %s', (_name, text, long) => {
    expect(hasLongStretch(text, 100)).toBe(long);
  });
});
