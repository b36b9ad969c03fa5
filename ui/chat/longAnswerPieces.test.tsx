import { render } from '@testing-library/react';
import { Markdown } from '../foundation/render';
import { CHAT_ELEMENTS } from './chatElements';
import { LongAnswerSplitter, PIECE_MOST, PIECE_TARGET, splitLongAnswer } from './longAnswerPieces';

/** An answer of headings, paragraphs, a loose list, a table, code with blank lines and a display formula. */
function section(i: number): string {
  return [
    `## Part ${i}`,
    '',
    `Some prose about part ${i}, with **bold** text and $x_${i}$ inline. `.repeat(8),
    '',
    '1. first item',
    '',
    '2. second item, loose',
    '',
    '   continued inside the item',
    '',
    '| a | b |',
    '|---|---|',
    `| ${i} | ${i * 2} |`,
    '',
    '```js',
    'const a = 1;',
    '',
    'Not a block start: inside the fence.',
    '```',
    '',
    '$$',
    `y = ${i}`,
    '',
    'z',
    '$$',
    '',
    '',
  ].join('\n');
}

const answer = (sections: number) => Array.from({ length: sections }, (_, i) => section(i)).join('');

/** The top-level elements a text renders to, as markup. */
function topLevel(text: string): string[] {
  const { container, unmount } = render(<Markdown text={text} variant="chat" components={CHAT_ELEMENTS} />);
  const html = [...container.querySelector('.zandel-markdown')!.children].map((element) => element.outerHTML);
  unmount();
  return html;
}

describe('long answer pieces', () => {
  test('are cut only between blocks: joined they are the text, and drawn one by one they draw what the whole text draws', () => {
    const text = answer(12);
    const pieces = splitLongAnswer(text);
    expect(pieces.length).toBeGreaterThan(3);
    expect(pieces.join('')).toBe(text);
    for (const piece of pieces.slice(0, -1)) {
      expect(piece.length).toBeGreaterThanOrEqual(PIECE_TARGET);
      expect(piece).toMatch(/\n\n$/);
      expect(piece.length).toBeLessThanOrEqual(PIECE_MOST);
    }
    expect(pieces.flatMap(topLevel)).toEqual(topLevel(text));
  });

  test.each([
    ['a fence', '```python\n', 'print(1)\n\n', '```\n'],
    ['a display formula', '$$\n', 'x = 1\n\n', '$$\n'],
  ])('a piece cut inside %s closes it and the next one opens it again', (_name, opening, line, closing) => {
    const text = `Intro.\n\n${opening}${line.repeat(Math.ceil((PIECE_MOST * 2.5) / line.length))}${closing}\nAfter.\n`;
    const pieces = splitLongAnswer(text);
    for (const piece of pieces) expect(piece.length).toBeLessThanOrEqual(PIECE_MOST + 2 * opening.length);
    // Cut inside twice: the pieces after those cuts open the block again and draw as one block.
    const cutInside = pieces.slice(0, -1).map((_, index) => pieces[index + 1].startsWith(opening));
    expect(cutInside.filter(Boolean)).toHaveLength(2);
    for (const [index, inside] of cutInside.entries()) if (inside) expect(topLevel(pieces[index + 1])).toHaveLength(1);
    // Taking out what was added gives the text back.
    const own = pieces.map((piece, index) => {
      let text = index > 0 && cutInside[index - 1] ? piece.slice(opening.length) : piece;
      if (cutInside[index]) {
        expect(text.endsWith(closing)).toBe(true);
        text = text.slice(0, text.length - closing.length);
      }
      return text;
    });
    expect(own.join('')).toBe(text);
    expect(pieces.at(-1)).toBe('After.\n');
  });

  test('one paragraph of many kilobytes (an answer in word pieces) is cut after spaces, a word never split', () => {
    const text = 'streaming '.repeat(5_000) + 'finished';
    const pieces = splitLongAnswer(text);
    expect(pieces.length).toBe(Math.ceil(text.length / PIECE_MOST));
    expect(pieces.join('')).toBe(text);
    for (const piece of pieces.slice(0, -1)) expect(piece).toMatch(/^(streaming )+$/);
  });

  test('a line without spaces is cut at its most, never between the halves of a character', () => {
    const text = 'a'.repeat(PIECE_MOST - 1) + '😀'.repeat(10);
    const pieces = splitLongAnswer(text);
    expect(pieces[0]).toBe('a'.repeat(PIECE_MOST - 1));
    expect(pieces.join('')).toBe(text);
  });

  test('a list stays one list however long, until it passes the most a piece may hold', () => {
    // A loose list of more than a target but, with the intro before it, less than the most.
    const item = (i: number) => `- item ${i} ${'word '.repeat(10)}\n`;
    const list = Array.from({ length: Math.floor((PIECE_MOST * 0.6) / (item(0).length + 1)) }, (_, i) => item(i)).join('\n');
    const pieces = splitLongAnswer(`${'Intro paragraph. '.repeat(Math.floor((PIECE_MOST * 0.3) / 17))}\n\n${list}\nThe end.\n`);
    expect(pieces.filter((piece) => piece.includes('- item')).length).toBe(1);
  });

  test('a growing text keeps its earlier pieces and ends cut as the whole text is, however it arrives', () => {
    const text = answer(10) + 'streaming '.repeat(2_000) + '\n\n```\ncode\n\n' + 'line\n'.repeat(3_000) + '```\n';
    const whole = splitLongAnswer(text);
    for (const chunk of [1, 97, 4_096, 20_000]) {
      const splitter = new LongAnswerSplitter();
      let before: string[] = [];
      for (let end = chunk; end < text.length + chunk; end += chunk) {
        const pieces = splitter.split(text.slice(0, end));
        // Finished pieces never change.
        expect(pieces.slice(0, Math.max(0, before.length - 1))).toEqual(before.slice(0, -1));
        before = pieces;
      }
      expect(before).toEqual(whole);
    }
    // A text that does not go on from the last one is cut afresh.
    const splitter = new LongAnswerSplitter();
    splitter.split(text);
    expect(splitter.split(answer(3))).toEqual(splitLongAnswer(answer(3)));
  });
});
