// The text around the caret that a suggestion request sends, and how an accepted
// suggestion goes back into the editor text. Positions are string indexes.

export type SuggestionKind = 'sentence' | 'paragraph';

const SENTENCE_ENDS = new Set(['.', '!', '?', '\n']);

export interface Span {
  start: number;
  end: number;
}

/**
 * The line holding position p: from one past the last line break before p (0 if none)
 * to the first line break at or after p (exclusive), or the end of the text.
 */
export function lineAround(text: string, p: number): Span {
  // lastIndexOf treats a negative start as 0 and would find a break at index 0.
  const start = p <= 0 ? 0 : text.lastIndexOf('\n', p - 1) + 1;
  const breakAfter = text.indexOf('\n', p);
  return { start, end: breakAfter === -1 ? text.length : breakAfter };
}

/** The caret's line, untrimmed: the paragraph request's `CurrentParagraph`. */
export function paragraphContext(text: string, p: number): string {
  const { start, end } = lineAround(text, p);
  return text.slice(start, end);
}

/**
 * The sentence holding position p, trimmed: it starts one past the nearest ".", "!", "?"
 * or line break before p and ends just after the first one at or after p (terminator
 * included), or at the ends of the text.
 */
export function sentenceContext(text: string, p: number): string {
  let start = 0;
  for (let i = p - 1; i >= 0; i--) {
    if (SENTENCE_ENDS.has(text[i])) {
      start = i + 1;
      break;
    }
  }
  let end = text.length;
  for (let i = p; i < text.length; i++) {
    if (SENTENCE_ENDS.has(text[i])) {
      end = i + 1;
      break;
    }
  }
  return text.slice(start, end).trim();
}

/**
 * A sentence suggestion inserted at p. One blank goes before it when the text before p is
 * not empty and does not end in a blank and the suggestion does not start with one (only
 * the blank character counts: after a line break a blank is inserted too).
 */
export function acceptSentence(text: string, p: number, suggestion: string): string {
  const before = text.slice(0, p);
  const separator = before !== '' && !before.endsWith(' ') && !suggestion.startsWith(' ') ? ' ' : '';
  return before + separator + suggestion + text.slice(p);
}

/** A paragraph suggestion replaces the caret's line; the line breaks around it stay. */
export function acceptParagraph(text: string, p: number, suggestion: string): string {
  const { start, end } = lineAround(text, p);
  return text.slice(0, start) + suggestion + text.slice(end);
}

export function acceptSuggestion(kind: SuggestionKind, text: string, p: number, suggestion: string): string {
  return kind === 'sentence' ? acceptSentence(text, p, suggestion) : acceptParagraph(text, p, suggestion);
}
