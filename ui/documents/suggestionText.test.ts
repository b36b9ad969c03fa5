import { acceptParagraph, acceptSentence, lineAround, paragraphContext, sentenceContext } from './suggestionText';

describe('sentence and paragraph contexts', () => {
  // [case, text, caret, sentence, paragraph]
  test.each([
    ['caret at 0', 'Hello world. Next one.', 0, 'Hello world.', 'Hello world. Next one.'],
    ['caret inside the first sentence', 'Hello world. Next one.', 3, 'Hello world.', 'Hello world. Next one.'],
    ['caret just after a mid-text full stop takes the next sentence', 'Hello world. Next one.', 12, 'Next one.', 'Hello world. Next one.'],
    ['caret after the final full stop: empty sentence', 'Hello world. Next one.', 22, '', 'Hello world. Next one.'],
    ['no terminator: the whole text, trimmed', '  just words  ', 5, 'just words', '  just words  '],
    ['question and exclamation marks end sentences', 'Why? Because! Yes', 7, 'Because!', 'Why? Because! Yes'],
    ['line breaks bound both', 'first\nsecond line\nthird', 9, 'second line', 'second line'],
    ['text starting with a line break, caret 0: the empty first line', '\nbody text', 0, '', ''],
    ['caret at the start of a later line', 'one\ntwo', 4, 'two', 'two'],
    ['caret at the end of a line', 'one\ntwo', 3, 'one', 'one'],
    ['empty line between two', 'a\n\nb', 2, '', ''],
  ] as const)('%s', (_case, text, caret, sentence, paragraph) => {
    expect(sentenceContext(text, caret)).toBe(sentence);
    expect(paragraphContext(text, caret)).toBe(paragraph);
  });

  test('the line bounds exclude the line breaks', () => {
    expect(lineAround('ab\ncd\nef', 4)).toEqual({ start: 3, end: 5 });
    expect(lineAround('\nx', 0)).toEqual({ start: 0, end: 0 });
    expect(lineAround('', 0)).toEqual({ start: 0, end: 0 });
  });
});

describe('accepting a suggestion', () => {
  // [case, text, insertion point, suggestion, result]
  test.each([
    ['blank added after a word', 'I went', 6, 'home today', 'I went home today'],
    ['no blank after a blank', 'I went ', 7, 'home', 'I went home'],
    ['no blank when the suggestion starts with one', 'I went', 6, ' home', 'I went home'],
    ['no blank at the start of the text', 'rest', 0, 'Start', 'Startrest'],
    ['mid-word insertion under the same rule', 'abcd', 2, 'XY', 'ab XYcd'],
    ['after a line break a blank is inserted too', 'line\n', 5, 'next', 'line\n next'],
  ] as const)('sentence: %s', (_case, text, p, suggestion, result) => {
    expect(acceptSentence(text, p, suggestion)).toBe(result);
  });

  test.each([
    ['replaces exactly the caret line', 'one\ntwo\nthree', 5, 'TWO!', 'one\nTWO!\nthree'],
    ['one-line text is replaced whole', 'only line', 3, 'new text', 'new text'],
    ['text starting with a line break, caret 0: in front of that break', '\nbody', 0, 'Intro', 'Intro\nbody'],
    ['an empty line between others', 'a\n\nb', 2, 'middle', 'a\nmiddle\nb'],
    ['the last line', 'a\nb', 3, 'end', 'a\nend'],
  ] as const)('paragraph: %s', (_case, text, p, suggestion, result) => {
    expect(acceptParagraph(text, p, suggestion)).toBe(result);
  });
});
