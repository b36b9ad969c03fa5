import type { CSSProperties } from 'react';

// The source viewer's dark palette, keyed the way the highlighter looks styles up:
// the two container selectors, then one entry per token kind.

const codeFont: CSSProperties = {
  color: '#d4d4d4',
  fontFamily: 'Menlo, Monaco, Consolas, "Andale Mono", "Ubuntu Mono", "Courier New", monospace',
  fontSize: '13px',
  lineHeight: '1.5',
  tabSize: 4,
  whiteSpace: 'pre',
  wordSpacing: 'normal',
  wordBreak: 'normal',
  textAlign: 'left',
  direction: 'ltr',
  hyphens: 'none',
};

function tokens(color: string, kinds: string[]): Record<string, CSSProperties> {
  return Object.fromEntries(kinds.map((kind) => [kind, { color }]));
}

export const SOURCE_VIEWER_PALETTE: Record<string, CSSProperties> = {
  'pre[class*="language-"]': { ...codeFont, overflow: 'auto' },
  'code[class*="language-"]': codeFont,
  ...tokens('#6a9955', ['comment', 'prolog', 'doctype', 'cdata']),
  ...tokens('#ce9178', ['string', 'char', 'builtin', 'triple-quoted-string', 'attr-value']),
  ...tokens('#569CD6', ['keyword', 'boolean']),
  ...tokens('#dcdcaa', ['function']),
  ...tokens('#4ec9b0', ['class-name']),
  ...tokens('#b5cea8', ['number']),
  ...tokens('#d4d4d4', ['operator', 'punctuation']),
  ...tokens('#9cdcfe', ['interpolation', 'variable']),
  ...tokens('#d16969', ['regex']),
  // Line numbers also carry the "comment" class; this later entry wins over it.
  linenumber: { color: '#5c6370' },
};
