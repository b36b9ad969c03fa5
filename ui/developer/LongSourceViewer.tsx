import { useMemo, useRef, useState, type CSSProperties } from 'react';
import { SOURCE_VIEWER_PALETTE } from '../foundation/render/SourceViewerPalette';
import { highlightPythonLines, type LinePiece } from './sourceLines';

// The box and the rows look like the shared source viewer's; only the lines in view (and a
// margin around them) are drawn and highlighted, one block of lines at a time, so a file of
// any length opens at once.
const ROW_PX = 19.5; // 13 px text at line height 1.5
const BOX_PX = 500;
const BLOCK_LINES = 100;
const MARGIN_ROWS = 20;
const PADDING_PX = 24; // 1.5 rem

const codeFont = SOURCE_VIEWER_PALETTE['code[class*="language-"]'];

const boxStyle: CSSProperties = {
  ...codeFont,
  position: 'relative',
  margin: 0,
  padding: `${PADDING_PX}px`,
  background: 'transparent',
  maxHeight: `${BOX_PX}px`,
  overflow: 'auto',
};

const lineNumberStyle: CSSProperties = {
  display: 'inline-block',
  minWidth: '2.5em',
  paddingRight: '1em',
  textAlign: 'right',
  color: SOURCE_VIEWER_PALETTE.linenumber.color,
  userSelect: 'none',
};

/** The colour of a piece: the innermost token kind that has one wins. */
function pieceStyle(kinds: string[]): CSSProperties | undefined {
  let style: CSSProperties | undefined;
  for (const kind of kinds) if (kind !== 'token' && SOURCE_VIEWER_PALETTE[kind]) style = SOURCE_VIEWER_PALETTE[kind];
  return style;
}

function Row({ number, pieces }: { number: number; pieces: LinePiece[] }) {
  return (
    <div data-line={number} style={{ position: 'absolute', top: (number - 1) * ROW_PX, left: 0, height: ROW_PX, whiteSpace: 'pre' }}>
      <span style={lineNumberStyle}>{number}</span>
      {pieces.map((piece, index) => (
        <span key={index} style={pieceStyle(piece.kinds)}>
          {piece.text}
        </span>
      ))}
    </div>
  );
}

/** A read-only, highlighted view of a long Python source, with line numbers from 1. */
export function LongSourceViewer({ source }: { source: string }) {
  const lines = useMemo(() => source.split('\n'), [source]);
  const widestLine = useMemo(() => lines.reduce((widest, line) => Math.max(widest, line.replace(/\t/g, '    ').length), 0), [lines]);
  const blocks = useRef(new Map<number, LinePiece[][]>());
  const [scrollTop, setScrollTop] = useState(0);

  // A new source starts with an empty block cache.
  const cachedSource = useRef(source);
  if (cachedSource.current !== source) {
    cachedSource.current = source;
    blocks.current = new Map();
  }

  const highlightedLine = (index: number): LinePiece[] => {
    const block = Math.floor(index / BLOCK_LINES);
    let highlighted = blocks.current.get(block);
    if (!highlighted) {
      highlighted = highlightPythonLines(lines.slice(block * BLOCK_LINES, (block + 1) * BLOCK_LINES).join('\n'));
      blocks.current.set(block, highlighted);
    }
    return highlighted[index - block * BLOCK_LINES] ?? [];
  };

  const firstRow = Math.max(0, Math.floor((scrollTop - PADDING_PX) / ROW_PX) - MARGIN_ROWS);
  const lastRow = Math.min(lines.length, Math.ceil((scrollTop + BOX_PX) / ROW_PX) + MARGIN_ROWS);
  const rows = [];
  for (let index = firstRow; index < lastRow; index++) rows.push(<Row key={index} number={index + 1} pieces={highlightedLine(index)} />);

  const digits = String(lines.length).length;
  return (
    <div className="zandel-source-viewer" style={boxStyle} onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)} data-testid="long-source">
      <div style={{ position: 'relative', height: lines.length * ROW_PX, width: `calc(${Math.max(digits, 2.5) + 1}em + ${widestLine}ch)` }}>{rows}</div>
    </div>
  );
}
