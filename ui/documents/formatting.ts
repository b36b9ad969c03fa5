// The formatting toolbar's insertions: each wraps the selection of the editor text in a
// prefix and a suffix, right where the selection is (never at the start of the line).

export type FormatId = 'bold' | 'italic' | 'strikethrough' | 'heading1' | 'heading2' | 'bulletList' | 'orderedList' | 'quote' | 'codeBlock' | 'link' | 'table';

export interface FormatAction {
  id: FormatId;
  /** Tooltip and accessible name of the button. */
  tooltip: string;
  prefix: string;
  suffix: string;
  /** A thin vertical separator follows the button. */
  separatorAfter?: boolean;
}

export const TABLE_SKELETON = '\n| Col 1 | Col 2 |\n|---|---|\n| Val 1 | Val 2 |\n';

export const FORMAT_ACTIONS: readonly FormatAction[] = [
  { id: 'bold', tooltip: 'Bold', prefix: '**', suffix: '**' },
  { id: 'italic', tooltip: 'Italic', prefix: '*', suffix: '*' },
  { id: 'strikethrough', tooltip: 'Strikethrough', prefix: '~~', suffix: '~~', separatorAfter: true },
  { id: 'heading1', tooltip: 'Heading 1', prefix: '# ', suffix: '' },
  { id: 'heading2', tooltip: 'Heading 2', prefix: '## ', suffix: '', separatorAfter: true },
  { id: 'bulletList', tooltip: 'Bullet List', prefix: '- ', suffix: '' },
  { id: 'orderedList', tooltip: 'Ordered List', prefix: '1. ', suffix: '' },
  { id: 'quote', tooltip: 'Quote', prefix: '> ', suffix: '', separatorAfter: true },
  { id: 'codeBlock', tooltip: 'Code Block', prefix: '```\n', suffix: '\n```' },
  { id: 'link', tooltip: 'Link', prefix: '[', suffix: '](url)' },
  { id: 'table', tooltip: 'Table', prefix: TABLE_SKELETON, suffix: '' },
];

export interface FormattedText {
  text: string;
  /** The selection to restore once the new text is drawn (equal ends: a caret). */
  selectionStart: number;
  selectionEnd: number;
}

/**
 * Wraps text[start, end) in the action's prefix and suffix. A non-empty selection stays
 * selected (both ends moved right by the prefix); an empty one leaves the caret just
 * after the prefix.
 */
export function applyFormat(text: string, start: number, end: number, action: Pick<FormatAction, 'prefix' | 'suffix'>): FormattedText {
  const selected = text.slice(start, end);
  const next = text.slice(0, start) + action.prefix + selected + action.suffix + text.slice(end);
  const selectionStart = start + action.prefix.length;
  return { text: next, selectionStart, selectionEnd: selectionStart + selected.length };
}
