// The snapshot answer's LaTeX habits turned into the dollar-sign mathematics the renderer
// understands. Run before every rendering of the (growing) answer text.

const DISPLAY_BRACKETS = /\\\[([\s\S]*?)\\\]/g;
const INLINE_PARENS = /\\\(([\s\S]*?)\\\)/g;
const ENVIRONMENT = /\\begin\{([A-Za-z*]+)\}([\s\S]*?)\\end\{\1\}/g;
const INNERMOST_PARENS = /\(([^()]*)\)/g;
const DOLLAR_RUN = /\$+/g;

const asDisplay = (inner: string) => `\n$$\n${inner.trim()}\n$$\n`;
const asInline = (inner: string) => `$${inner.trim()}$`;

/** Parentheses hold a formula when a backslash stands anywhere but first inside them. */
function looksLikeFormula(inner: string): boolean {
  return inner.indexOf('\\', 1) !== -1;
}

export function rewriteAnswer(text: string): string {
  return (
    text
      .replace(DISPLAY_BRACKETS, (_match, inner: string) => asDisplay(inner))
      .replace(INLINE_PARENS, (_match, inner: string) => asInline(inner))
      .replace(ENVIRONMENT, (_match, _name: string, inner: string) => asDisplay(inner))
      .replace(INNERMOST_PARENS, (match, inner: string) => (looksLikeFormula(inner) ? asInline(inner) : match))
      // Every run of dollar signs becomes one, so every formula is typeset inline.
      .replace(DOLLAR_RUN, '$')
  );
}
