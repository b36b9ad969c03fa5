// An answer too long to draw whole (see longBlock.ts): cut into pieces of a few kilobytes
// (longAnswerPieces.ts), each rendered as Markdown only while it is near the visible part
// of the conversation (useRowsNearScreen.ts). The others stand in as empty boxes of their
// measured or estimated height, so the scroll bar spans the whole answer. Reaching the
// screen then costs what the visible pieces cost, however long the answer is, and a
// streaming answer only its newest pieces. Screen readers and selection see the drawn
// pieces: the rest is drawn as the reader scrolls to it.
import { memo, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { Markdown } from '../foundation/render';
import { CHAT_ELEMENTS } from './chatElements';
import { ConversationScrollArea } from './conversationScrollArea';
import { estimatedHeight, LongAnswerSplitter } from './longAnswerPieces';
import { revealCut } from './revealCut';
import { useRowsNearScreen } from './useRowsNearScreen';

interface LongAnswerProps {
  text: string;
  className: string;
  testId: string;
}

const Piece = memo(function Piece({ text }: { text: string }) {
  return <Markdown text={text} variant="chat" components={CHAT_ELEMENTS} />;
});

/** The width the estimates are made for until the answer's box is measured. */
const USUAL_WIDTH_PX = 560;

/** Each piece's estimated height; a piece that did not change keeps its estimate. */
function useEstimates(pieces: readonly string[], width: number): number[] {
  const cache = useRef<{ width: number; pieces: readonly string[]; heights: number[] }>({ width, pieces: [], heights: [] });
  return useMemo(() => {
    const before = cache.current.width === width ? cache.current : { pieces: [], heights: [] };
    const heights = pieces.map((piece, index) => (before.pieces[index] === piece ? before.heights[index] : estimatedHeight(piece, width)));
    cache.current = { width, pieces, heights };
    return heights;
  }, [pieces, width]);
}

function contentWidth(element: HTMLElement): number {
  const style = getComputedStyle(element);
  return Math.round(element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight));
}

/** The inner width of an element, followed as it changes. */
function useContentWidth(ref: RefObject<HTMLElement | null>): number {
  const [width, setWidth] = useState(USUAL_WIDTH_PX);
  // Measured before the first paint, so the scroll to the newest message finds the answer's
  // estimated height already made for its width.
  useLayoutEffect(() => {
    const element = ref.current;
    if (element && element.clientWidth > 0) setWidth(contentWidth(element));
  }, [ref]);
  useEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver !== 'function') return;
    const observer = new ResizeObserver(([entry]) => setWidth(Math.round(entry.contentRect.width) || USUAL_WIDTH_PX));
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}

/**
 * A text that came at once (a stored answer, a burst of the stream) is taken in over a few
 * frames: this many characters more per frame, or half of what was taken before when that
 * is more. WebKitGTK took 50 ms to cut a quarter megabyte and lay out its 450 boxes, and
 * every frame lays out and observes all the boxes already there, so a text of megabytes
 * taken in at a fixed pace would cost far more in all (a 10 MiB message took minutes).
 */
const INTAKE_PER_FRAME = 131_072;

/** The part of the text taken in so far, one intake more per frame while the text is longer. */
function useTextInSteps(text: string): { taken: string; catchingUp: boolean } {
  const takenLength = useRef(0);
  const [, nextFrame] = useState(0);
  const intake = Math.max(INTAKE_PER_FRAME, Math.floor(takenLength.current / 2));
  const rest = text.length - takenLength.current;
  const end = rest <= intake ? text.length : revealCut(text, takenLength.current + intake);
  const catchingUp = end < text.length;
  useLayoutEffect(() => {
    takenLength.current = end;
  }, [end]);
  // Asked for in the commit itself: WebKitGTK, busy laying out thousands of boxes, was seen
  // never to run a passive effect's request here, leaving the text half taken in.
  useLayoutEffect(() => {
    if (!catchingUp) return;
    const frame = requestAnimationFrame(() => nextFrame((count) => count + 1));
    return () => cancelAnimationFrame(frame);
  }, [catchingUp, end]);
  return { taken: catchingUp ? text.slice(0, end) : text, catchingUp };
}

export function LongAnswer({ text, className, testId }: LongAnswerProps) {
  const areaRef = useContext(ConversationScrollArea);
  const [splitter] = useState(() => new LongAnswerSplitter());
  const { taken, catchingUp } = useTextInSteps(text);
  const pieces = useMemo(() => splitter.split(taken), [splitter, taken]);
  const sizes = useMemo(() => pieces.map((piece) => piece.length), [pieces]);
  const rowsRef = useRef<HTMLDivElement | null>(null);
  const { isDrawn, heightOf } = useRowsNearScreen(rowsRef, areaRef, sizes, catchingUp);
  const estimates = useEstimates(pieces, useContentWidth(rowsRef));
  return (
    <div ref={rowsRef} className={`${className} w-full`} data-testid={testId}>
      {pieces.map((piece, index) =>
        isDrawn(index) ? (
          // The same space between pieces as between two blocks of the text.
          <div key={index} data-row={index} className="pb-2 last:pb-0">
            <Piece text={piece} />
          </div>
        ) : (
          <div key={index} data-row={index} style={{ height: heightOf(index) ?? estimates[index] }} />
        ),
      )}
    </div>
  );
}
