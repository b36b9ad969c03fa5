// An assistant's answer in its bubble, rendered as Markdown (the shared renderer's chat
// variant). The renderer draws finished blocks once and only the growing last block again;
// this component adds the drawing in steps: a text longer than what is drawn (a long
// stored answer, or a large chunk) gets one step more per frame, sized by how long the
// last step took to parse, render and lay out (revealStep.ts), so no frame blocks long.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Markdown } from '../foundation/render';
import { CHAT_ELEMENTS } from './chatElements';
import { revealCut } from './revealCut';
import { MARKDOWN_STEPS, nextRevealStep } from './revealStep';

/** Answers longer than this take the bubble's whole width. */
const WHOLE_WIDTH_FROM = 2_000;

interface ChatAnswerProps {
  text: string;
  className: string;
  testId: string;
}

export function ChatAnswer({ text, className, testId }: ChatAnswerProps) {
  const containerRef = useRef<HTMLDivElement | null>(null);
  // Characters that may be drawn; the cut itself ends at a line feed where one is near.
  const [allowed, setAllowed] = useState(MARKDOWN_STEPS.first);
  const step = useRef(MARKDOWN_STEPS.first);
  const end = revealCut(text, allowed);
  const behind = end < text.length;

  // When a step is drawn: from the start of this render to its layout.
  const drawn = useRef({ end: 0, started: 0 });
  if (end !== drawn.current.end && drawn.current.started === 0) drawn.current.started = performance.now();

  useLayoutEffect(() => {
    const { end: before, started } = drawn.current;
    drawn.current = { end, started: 0 };
    const added = end - before;
    const container = containerRef.current;
    if (!container || started === 0 || added < MARKDOWN_STEPS.min) return;
    container.getBoundingClientRect();
    step.current = nextRevealStep(step.current, added, performance.now() - started, MARKDOWN_STEPS);
  }, [end]);

  // One step more per frame while the text is longer than what is drawn.
  useEffect(() => {
    if (!behind) return;
    const frame = requestAnimationFrame(() => setAllowed(end + step.current));
    return () => cancelAnimationFrame(frame);
  }, [behind, end]);

  // A long answer takes the bubble's whole width, as its lines wrap anyway: the browser then
  // need not measure all its content to size the bubble each time a block is added.
  const long = text.length > WHOLE_WIDTH_FROM;
  return (
    <div ref={containerRef} className={long ? `${className} w-full` : className} data-testid={testId}>
      <Markdown text={end === text.length ? text : text.slice(0, end)} variant="chat" components={CHAT_ELEMENTS} skipOffscreen />
    </div>
  );
}
