import { rewriteAnswer } from './answerRewrites';

test.each([
  // display brackets, across lines, trimmed; the $$ fences end up single
  ['a \\[ x^2 \\] b', 'a \n$\nx^2\n$\n b'],
  ['\\[\n  \\frac{1}{2}\n\\]', '\n$\n\\frac{1}{2}\n$\n'],
  ['\\[a\\] and \\[b\\]', '\n$\na\n$\n and \n$\nb\n$\n'],
  // inline parens
  ['so \\( x + 1 \\) holds', 'so $x + 1$ holds'],
  ['\\(a\\)\\(b\\)', '$a$b$'],
  // environments with matching names only; markers dropped
  ['\\begin{align*} a &= b \\\\ c &= d \\end{align*}', '\n$\na &= b \\\\ c &= d\n$\n'],
  ['\\begin{cases}x\\end{cases}', '\n$\nx\n$\n'],
  ['\\begin{a}x\\end{b}', '\\begin{a}x\\end{b}'],
  // plain parentheses: a backslash that is not the first character makes a formula
  ['(x \\cdot y)', '$x \\cdot y$'],
  ['( x \\cdot y )', '$x \\cdot y$'],
  ['(\\alpha + \\beta)', '$\\alpha + \\beta$'],
  ['(\\alpha)', '(\\alpha)'],
  ['(just words)', '(just words)'],
  ['f(a(b \\cdot c))', 'f(a$b \\cdot c$)'],
  ['(a \\b) and (c) and (d \\e)', '$a \\b$ and (c) and $d \\e$'],
  ['()', '()'],
  // dollar runs collapse
  ['$$x$$', '$x$'],
  ['costs $$$5', 'costs $5'],
  ['$$\nx\n$$', '$\nx\n$'],
  // nothing to do
  ['plain **bold** text', 'plain **bold** text'],
  ['', ''],
  // an unclosed opener waits for more text
  ['partial \\[ x', 'partial \\[ x'],
])('%j → %j', (answer, rewritten) => {
  expect(rewriteAnswer(answer)).toBe(rewritten);
});

test('the rewrites run in order: brackets first, then the parenthesis rule sees the result', () => {
  // After the inline-paren rewrite there are no \( \) left for the plain-paren rule to see.
  expect(rewriteAnswer('\\( (a \\cdot b) \\)')).toBe('$a \\cdot b$');
});
