// The calculator's rules around the evaluator: which inputs are not evaluated at all,
// how the text is mended before evaluation, and how a value becomes the result text.

/** Endings that mean the user is still typing: no result for them. */
const UNFINISHED_ENDING = /(?:[+\-*/^.]|sqrt|sin|cos|tan|log)$/;

/** A comma between two digits is a decimal comma; matches never overlap. */
const DECIMAL_COMMA = /(\d),(\d)/g;

/**
 * The text handed to the evaluator, or null when the input gives no result without
 * evaluation (empty, or ending in an operator, a full stop or a function name).
 */
export function prepareExpression(input: string): string | null {
  const trimmed = input.trim();
  if (trimmed === '' || UNFINISHED_ENDING.test(trimmed)) return null;
  const withPoints = trimmed.replace(DECIMAL_COMMA, '$1.$2');
  const opening = countOf(withPoints, '(');
  const closing = countOf(withPoints, ')');
  // Missing closing parentheses are added; surplus ones are left for the evaluator to reject.
  return opening > closing ? withPoints + ')'.repeat(opening - closing) : withPoints;
}

function countOf(text: string, character: string): number {
  let count = 0;
  for (const c of text) if (c === character) count += 1;
  return count;
}

/**
 * The result line's text for an evaluated value: a finite number in JavaScript's own
 * shortest round-trip form; anything else (infinities, not-a-number, functions, lists)
 * gives no result.
 */
export function resultText(value: unknown): string {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '';
  return String(value);
}
