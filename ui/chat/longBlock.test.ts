import { hasLongStretch, LONGEST_MARKDOWN_ANSWER, isLongAnswer } from './longBlock';

describe('a stretch too long to draw whole', () => {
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

test('an answer of short blocks is drawn whole up to its size limit, in pieces beyond', () => {
  const block = 'A paragraph of an answer.\n\n';
  const atLimit = block.repeat(Math.floor(LONGEST_MARKDOWN_ANSWER / block.length));
  expect(isLongAnswer(atLimit)).toBe(false);
  expect(isLongAnswer(atLimit + block.repeat(2))).toBe(true);
});
