// The text of a message bubble. A text that grows at its end (a streaming answer) or a
// very long stored one is drawn as finished blocks of whole lines, never laid out again,
// plus a short live tail: a chunk then costs the same however long the answer already is.
// Short texts stay one plain text node.
import { memo, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { lastLineStart } from './lastLineStart';
import { FIRST_REVEAL_STEP, MIN_REVEAL_STEP, nextRevealStep } from './revealStep';

/** The live tail is measured and cut once it holds this many characters. */
const CUT_FROM = 1_024;
/** Finished blocks per group; a full group is never rendered again. */
const GROUP_SIZE = 64;

interface FinishedLines {
  text: string;
  /** Height when it was cut off: the size the browser assumes while it skips the block. */
  height: number;
}

interface Layout {
  /** Finished blocks, in groups of GROUP_SIZE; only the last group ever changes. */
  groups: FinishedLines[][];
  /** Characters held by the finished blocks. */
  length: number;
  /** Characters drawn so far (finished blocks and tail). */
  shown: number;
  /** Width of the bubble the lines were cut for. */
  width: number;
}

const START: Layout = { groups: [], length: 0, shown: FIRST_REVEAL_STEP, width: 0 };

/** Laid out only near the screen; the line breaks inside were measured, so the look is the same. */
const Finished = memo(function Finished({ text, height }: FinishedLines) {
  return <div style={{ contentVisibility: 'auto', containIntrinsicSize: `auto ${height}px` }}>{text}</div>;
});

/**
 * A group of finished blocks in a box of its own. Once full it never changes again and is
 * skipped as a whole while off screen, so the browser checks one box per full group each
 * frame instead of every block. Its height is set from its blocks' measured heights:
 * WebKitGTK gave such a box no height at all at times when left to its intrinsic size.
 * (The group still filling lays out normally.)
 */
const Group = memo(function Group({ lines }: { lines: FinishedLines[] }) {
  const height = lines.reduce((sum, piece) => sum + piece.height, 0);
  const skippable = lines.length >= GROUP_SIZE;
  return (
    <div style={skippable ? { contentVisibility: 'auto', height: `${height}px` } : undefined}>
      {lines.map((piece, index) => (
        <Finished key={index} text={piece.text} height={piece.height} />
      ))}
    </div>
  );
});

function lastPiece(layout: Layout): string {
  const group = layout.groups[layout.groups.length - 1];
  return group ? group[group.length - 1].text : '';
}

/** True when the text still begins with what was cut off (only the end of a text grows). */
function continues(text: string, layout: Layout): boolean {
  if (layout.length === 0) return true;
  const last = lastPiece(layout);
  return text.length >= layout.length && text.startsWith(last, layout.length - last.length);
}

function withFinished(layout: Layout, piece: FinishedLines, width: number): Layout {
  const groups = [...layout.groups];
  const last = groups[groups.length - 1];
  if (last && last.length < GROUP_SIZE) groups[groups.length - 1] = [...last, piece];
  else groups.push([piece]);
  return { ...layout, groups, length: layout.length + piece.text.length, width };
}

/** Top edge of each character of a text node, as laid out. */
function characterTops(node: Text): (index: number) => number {
  const range = document.createRange();
  return (index) => {
    range.setStart(node, index);
    range.setEnd(node, index + 1);
    // WebKit adds an empty box at the end of the line above for a character that begins a
    // line, so the range's bounding box would start a line too early: the character's own
    // box is the last one with a width.
    const boxes = [...range.getClientRects()].filter((box) => box.width > 0);
    return (boxes.at(-1) ?? range.getBoundingClientRect()).top;
  };
}

/** Cuts the whole lines off the tail drawn as the container's last child; null when none. */
function cutTail(container: HTMLElement): FinishedLines | null {
  const node = container.lastChild;
  if (!(node instanceof Text) || typeof document.createRange !== 'function') return null;
  const tops = characterTops(node);
  let cut: number | null;
  try {
    cut = lastLineStart(node.data.length, tops);
  } catch {
    return null; // no layout to measure
  }
  // Never between the two halves of a character outside the basic plane.
  if (cut === null || /[\uDC00-\uDFFF]/.test(node.data[cut])) return null;
  return { text: node.data.slice(0, cut), height: tops(cut) - tops(0) };
}

export interface GrowingTextProps {
  text: string;
  /** Classes of the box that holds the text. */
  className: string;
  testId: string;
}

/** A box holding a text; see the top of this file. */
export function GrowingText({ text, className, testId }: GrowingTextProps) {
  const containerRef = useRef<HTMLDivElement | null>(null);
  const [layout, setLayout] = useState<Layout>(START);
  // Characters shown more per frame while drawing in steps, and where the last drawing ended.
  const step = useRef(FIRST_REVEAL_STEP);
  const drawnEnd = useRef(0);
  const current = continues(text, layout) ? layout : START;
  const end = Math.min(text.length, current.shown);
  const tail = text.slice(current.length, end);
  const behind = end < text.length;

  useEffect(() => {
    if (tail.length < CUT_FROM && !behind) return;
    // Once per frame at most, when the browser lays the page out anyway.
    const frame = requestAnimationFrame(() => {
      const container = containerRef.current;
      if (!container) return;
      const width = container.clientWidth;
      const fontsReady = document.fonts?.status !== 'loading';
      // Lines cut for another width, or before the fonts came, would break elsewhere now.
      const base = current.length > 0 && width !== current.width ? START : current;
      const piece = base === current && fontsReady && tail.length >= CUT_FROM ? cutTail(container) : null;
      let next = piece ? withFinished(base, piece, width) : base;
      // One step more than is drawn now: a text longer than that gets one step each frame,
      // and a large chunk arriving later waits for its frames too.
      const shown = (base === current ? end : 0) + step.current;
      if (shown !== next.shown) next = { ...next, shown };
      if (next !== layout) setLayout(next);
    });
    return () => cancelAnimationFrame(frame);
  }, [tail, behind, current, layout, end]);

  // Lays the new characters out now, timed, to size the next step (the scroll to the newest
  // message would lay them out in this same task anyway).
  useLayoutEffect(() => {
    const added = end - drawnEnd.current;
    drawnEnd.current = end;
    const container = containerRef.current;
    if (!container || added < MIN_REVEAL_STEP) return;
    const started = performance.now();
    container.getBoundingClientRect();
    step.current = nextRevealStep(step.current, added, performance.now() - started);
  }, [end]);

  // The finished lines were measured at this width: when it changes they start over.
  const cut = current.length > 0;
  useEffect(() => {
    const container = containerRef.current;
    if (!container || !cut || typeof ResizeObserver !== 'function') return;
    const observer = new ResizeObserver(() => {
      if (container.clientWidth !== current.width) setLayout(START);
    });
    observer.observe(container);
    return () => observer.disconnect();
  }, [cut, current.width]);

  // Once cut, the box keeps its full width (it had it already: its text wrapped), so
  // finished blocks the browser skips cannot make it narrower.
  return (
    <div ref={containerRef} className={cut ? `${className} w-full` : className} data-testid={testId}>
      {current.groups.map((lines, index) => (
        <Group key={index} lines={lines} />
      ))}
      {tail}
    </div>
  );
}
