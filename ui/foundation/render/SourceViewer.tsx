/// <reference types="react-syntax-highlighter" />
import type { CSSProperties } from 'react';
import SyntaxHighlighter from 'react-syntax-highlighter/dist/esm/prism-light';
import python from 'react-syntax-highlighter/dist/esm/languages/prism/python';
import { SOURCE_VIEWER_PALETTE } from './SourceViewerPalette';
import './SourceViewer.css';

// The light highlighter only knows the grammars registered with it; this happens once,
// when the module loads.
SyntaxHighlighter.registerLanguage('python', python);

// The caller's frame gives the colour; the box stops at 500 px and scrolls beyond that.
const boxStyle: CSSProperties = {
  margin: 0,
  padding: '1.5rem',
  background: 'transparent',
  maxHeight: '500px',
  overflowY: 'auto',
  overflowX: 'auto',
  fontFamily: 'ui-monospace, SFMono-Regular, Menlo, Monaco, Consolas, "Liberation Mono", "Courier New", monospace',
  fontSize: '0.85rem',
  lineHeight: 1.6,
};

// Each row starts with its number in a fixed-width cell, so numbers and code lines share
// one line box and cannot drift apart. The colour comes from the palette's "linenumber".
const lineNumberStyle: CSSProperties = {
  minWidth: '2.5em',
  paddingRight: '1em',
  textAlign: 'right',
};

interface SourceViewerProps {
  source: string;
  /** A registered grammar name, such as "python"; other names show unhighlighted text. */
  language: string;
}

/** Read-only, highlighted source with line numbers from 1; long lines are not wrapped. */
export function SourceViewer({ source, language }: SourceViewerProps) {
  return (
    <SyntaxHighlighter
      className="zandel-source-viewer"
      language={language}
      style={SOURCE_VIEWER_PALETTE}
      customStyle={boxStyle}
      showLineNumbers
      startingLineNumber={1}
      lineNumberStyle={lineNumberStyle}
      wrapLongLines={false}
    >
      {source}
    </SyntaxHighlighter>
  );
}
