import { applyFormat, FORMAT_ACTIONS, TABLE_SKELETON, type FormatId } from './formatting';

const action = (id: FormatId) => {
  const found = FORMAT_ACTIONS.find((entry) => entry.id === id);
  if (!found) throw new Error(id);
  return found;
};

describe('applyFormat', () => {
  // [case, button, text, start, end, new text, selection start, selection end]
  test.each([
    ['bold at a caret: four asterisks, caret between the pairs', 'bold', 'ab', 1, 1, 'a****b', 3, 3],
    ['bold around a word keeps the word selected', 'bold', 'say hello now', 4, 9, 'say **hello** now', 6, 11],
    ['italic at the end', 'italic', 'x', 1, 1, 'x**', 2, 2],
    ['strikethrough around everything', 'strikethrough', 'gone', 0, 4, '~~gone~~', 2, 6],
    ['heading 1 mid-line inserts where the caret is, not at the line start', 'heading1', 'one two', 4, 4, 'one # two', 6, 6],
    ['heading 2 before a selection', 'heading2', 'Title', 0, 5, '## Title', 3, 8],
    ['bullet list', 'bulletList', '', 0, 0, '- ', 2, 2],
    ['ordered list', 'orderedList', 'item', 0, 0, '1. item', 3, 3],
    ['quote', 'quote', 'a\nb', 2, 3, 'a\n> b', 4, 5],
    ['code block around a selection', 'codeBlock', 'x = 1', 0, 5, '```\nx = 1\n```', 4, 9],
    ['link around a word', 'link', 'see docs', 4, 8, 'see [docs](url)', 5, 9],
    ['table at a caret', 'table', 'A', 1, 1, `A${TABLE_SKELETON}`, 1 + TABLE_SKELETON.length, 1 + TABLE_SKELETON.length],
  ] as const)('%s', (_case, id, text, start, end, expected, selectionStart, selectionEnd) => {
    expect(applyFormat(text, start, end, action(id))).toEqual({ text: expected, selectionStart, selectionEnd });
  });

  test('the toolbar lists its buttons in order with separators after Strikethrough, Heading 2 and Quote', () => {
    expect(FORMAT_ACTIONS.map((entry) => entry.tooltip)).toEqual([
      'Bold', 'Italic', 'Strikethrough', 'Heading 1', 'Heading 2', 'Bullet List', 'Ordered List', 'Quote', 'Code Block', 'Link', 'Table',
    ]);
    expect(FORMAT_ACTIONS.filter((entry) => entry.separatorAfter).map((entry) => entry.tooltip)).toEqual(['Strikethrough', 'Heading 2', 'Quote']);
    expect(TABLE_SKELETON).toBe('\n| Col 1 | Col 2 |\n|---|---|\n| Val 1 | Val 2 |\n');
  });
});
