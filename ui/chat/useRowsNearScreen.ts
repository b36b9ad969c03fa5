// Which rows of a long list to draw: those within a margin of the visible part of the
// scroll area. The others stand in as empty boxes of their last measured (or estimated)
// height. An IntersectionObserver on the scroll area says which rows are near; once a
// frame, rows that came near are drawn (as much text as the last frames showed fits) and rows
// that left are dropped after their height is taken. While the view flies past (a long
// smooth scroll to the newest message) nothing is drawn: only where it comes to rest.
//
// Drawing a row changes its height. The view then stays where it was: at the end when it
// was at the end (following a streaming answer), else on the row it showed at its top.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { MARKDOWN_STEPS, nextRevealStep } from './revealStep';

/** Rows this far above or below the visible part are drawn. */
const NEAR_MARGIN_PX = 600;
/** The view is this close to the end of the scroll area (its padding below the last message included): it stays at the end. */
const AT_END_PX = 48;
/** The view moved more than this share of its height since the last frame: it is flying past. */
const FLYING_SHARE = 0.75;
/** How long a smooth scroll of the chat's takes at most. */
const SMOOTH_SCROLL_MS = 500;

/**
 * True when the view is at the end, or within a screen of it and moving down (a smooth
 * scroll to the newest message on its way, whose target the rows drawn meanwhile move);
 * judged by the area's present height unless another is given.
 */
function isHeadingForEnd(area: HTMLElement, movedDown: boolean, scrollHeight = area.scrollHeight): boolean {
  const below = scrollHeight - area.scrollTop - area.clientHeight;
  return below < AT_END_PX || (movedDown && below < area.clientHeight);
}
interface Kept {
  /** The view was at the end of the scroll area, or on its way there. */
  atEnd: boolean;
  /** A row at the top of the view and where it was. */
  anchor: { row: Element; top: number } | null;
  /** The scroll position then. */
  scrollTop: number;
  /** When the rows were picked, and how many characters of rows came to be drawn. */
  pickedAt: number;
  addedCharacters: number;
}

export interface RowsNearScreen {
  /** Whether a row is drawn now. */
  isDrawn: (index: number) => boolean;
  /** A row's height when it was last drawn, if it was. */
  heightOf: (index: number) => number | undefined;
}

/**
 * Jumps to the end. A smooth scroll to the newest message still on its way may carry the
 * view back to the end it aimed at before the rows drawn meanwhile moved it, so the jump
 * is made again once such a scroll is over, unless the reader scrolled up meanwhile.
 */
function toEnd(area: HTMLElement): void {
  area.scrollTop = area.scrollHeight;
  const aimedAt = area.scrollTop;
  window.setTimeout(() => {
    const readerScrolledUp = area.scrollTop < aimedAt - area.clientHeight;
    if (!readerScrolledUp && area.scrollHeight - area.scrollTop - area.clientHeight >= 1) area.scrollTop = area.scrollHeight;
  }, SMOOTH_SCROLL_MS);
}

function rowIndex(row: Element): number {
  return Number((row as HTMLElement).dataset.row);
}

/**
 * `rowsRef` holds the rows as its children, each with its index in `data-row`; `sizes`
 * gives each row's weight in characters. While `waiting` (the rows still being made from a
 * text that came at once), nothing is drawn: the rows near the view would soon be far.
 * Without a scroll area or an IntersectionObserver every row is drawn.
 */
export function useRowsNearScreen(
  rowsRef: RefObject<HTMLElement | null>,
  areaRef: RefObject<HTMLElement | null> | null,
  sizes: readonly number[],
  waiting = false,
): RowsNearScreen {
  const canWindow = typeof IntersectionObserver === 'function' && areaRef !== null;
  const [drawn, setDrawn] = useState<ReadonlySet<number>>(() => new Set());
  const heights = useRef(new Map<number, number>());
  const near = useRef(new Set<number>());
  const observer = useRef<IntersectionObserver | null>(null);
  const observed = useRef(0);
  const frame = useRef(0);
  const lastTop = useRef<number | null>(null);
  const kept = useRef<Kept | null>(null);
  const sizesRef = useRef(sizes);
  sizesRef.current = sizes;
  const drawnRef = useRef(drawn);
  drawnRef.current = drawn;
  const waitingRef = useRef(waiting);
  waitingRef.current = waiting;
  // Characters of rows drawn in one frame (one row at least): Markdown's steps, sized by how
  // long the last frame's rows took to render and lay out (revealStep.ts).
  const budgetPerFrame = useRef(MARKDOWN_STEPS.first);

  const pass = useCallback(() => {
    frame.current = 0;
    const area = areaRef?.current;
    const rows = rowsRef.current;
    if (!area || !rows) return;
    const top = area.scrollTop;
    const movedDown = lastTop.current !== null && top > lastTop.current;
    const flying = lastTop.current !== null && Math.abs(top - lastTop.current) > area.clientHeight * FLYING_SHARE;
    lastTop.current = top;
    if (flying || waitingRef.current) {
      frame.current = requestAnimationFrame(pass);
      return;
    }
    const before = drawnRef.current;
    const next = new Set<number>();
    // Rows that left are dropped, their height kept for the box that stands in.
    for (const index of before) {
      if (near.current.has(index)) next.add(index);
      else {
        const row = rows.children[index];
        if (row) heights.current.set(index, row.getBoundingClientRect().height);
      }
    }
    const nearInOrder = [...near.current].sort((a, b) => a - b);
    let budget = budgetPerFrame.current;
    let more = false;
    // The newest rows first: a followed answer grows at its end.
    for (const index of [...nearInOrder].reverse()) {
      if (next.has(index)) continue;
      if (budget <= 0) {
        more = true;
        break;
      }
      next.add(index);
      budget -= sizesRef.current[index] ?? 0;
    }
    if (next.size === before.size && [...next].every((index) => before.has(index))) return;
    // The anchor: the first row in view that stays drawn (what the reader is looking at),
    // else the first row in view.
    const view = area.getBoundingClientRect();
    // Only rows near the view can be in it: a long list is not measured row by row.
    const nearRows = nearInOrder.flatMap((index) => rows.children[index] ?? []);
    const inView = nearRows.filter((row) => {
      const box = row.getBoundingClientRect();
      return box.bottom > view.top && box.top < view.bottom;
    });
    const anchorRow = inView.find((row) => before.has(rowIndex(row)) && next.has(rowIndex(row))) ?? inView[0] ?? null;
    kept.current = {
      atEnd: isHeadingForEnd(area, movedDown),
      anchor: anchorRow ? { row: anchorRow, top: anchorRow.getBoundingClientRect().top } : null,
      scrollTop: top,
      pickedAt: performance.now(),
      addedCharacters: budgetPerFrame.current - budget,
    };
    setDrawn(next);
    if (more) frame.current = requestAnimationFrame(pass);
  }, [areaRef, rowsRef]);

  const schedule = useCallback(() => {
    if (frame.current === 0) frame.current = requestAnimationFrame(pass);
  }, [pass]);

  // After rows were drawn or dropped: the view back where it was, and the drawn rows measured.
  useLayoutEffect(() => {
    const area = areaRef?.current;
    const rows = rowsRef.current;
    const keep = kept.current;
    kept.current = null;
    if (!area || !rows || !keep) return;
    // A scroll since the rows were picked (the chat jumping to its newest message) took the
    // view elsewhere: it stays there, and a view at the end that the reader scrolled up
    // meanwhile is not pulled back. Otherwise it is set only when it must move: setting the
    // scroll position would stop a smooth scroll.
    const scrolledMeanwhile = area.scrollTop !== keep.scrollTop;
    const scrolledUpMeanwhile = area.scrollTop < keep.scrollTop;
    if (keep.atEnd && !scrolledUpMeanwhile && area.scrollHeight - area.scrollTop - area.clientHeight >= 1) toEnd(area);
    else if (!keep.atEnd && keep.anchor && !scrolledMeanwhile) {
      const moved = keep.anchor.row.getBoundingClientRect().top - keep.anchor.top;
      if (Math.abs(moved) >= 1) area.scrollTop += moved;
    }
    lastTop.current = area.scrollTop;
    for (const index of drawn) {
      const row = rows.children[index];
      if (row) heights.current.set(index, row.getBoundingClientRect().height);
    }
    // Measuring laid the rows out: the time since they were picked sizes the next frame's share.
    if (keep.addedCharacters > 0) {
      budgetPerFrame.current = nextRevealStep(budgetPerFrame.current, keep.addedCharacters, performance.now() - keep.pickedAt, MARKDOWN_STEPS);
    }
  }, [drawn, areaRef, rowsRef]);

  // One observer on the scroll area for the list's life.
  useEffect(() => {
    const area = areaRef?.current;
    if (!canWindow || !area) return;
    observer.current = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          if (entry.isIntersecting) near.current.add(rowIndex(entry.target));
          else near.current.delete(rowIndex(entry.target));
        }
        schedule();
      },
      { root: area, rootMargin: `${NEAR_MARGIN_PX}px 0px` },
    );
    // Rows already there; those added later are observed as they come (below).
    const rows = rowsRef.current?.children ?? [];
    for (const row of rows) observer.current.observe(row);
    observed.current = rows.length;
    return () => {
      observer.current?.disconnect();
      observer.current = null;
      cancelAnimationFrame(frame.current);
      frame.current = 0;
    };
  }, [canWindow, areaRef, rowsRef, schedule]);

  // The list also changes height without rows drawn or dropped (the growing last row, rows
  // made from more of the text, a font that came late, estimates made for a new width): a
  // view that was at the end, or on its way there, is kept there. Where the view was is
  // judged by the height the list had when it last resized: a jump to the end and the
  // growth after it may come in one frame, before the jump's scroll event.
  useEffect(() => {
    const area = areaRef?.current;
    const rows = rowsRef.current;
    if (!canWindow || !area || !rows || typeof ResizeObserver !== 'function') return;
    let heightBefore = area.scrollHeight;
    let lastScrollTop = area.scrollTop;
    let movedDown = false;
    const scrolled = () => {
      movedDown = area.scrollTop > lastScrollTop;
      lastScrollTop = area.scrollTop;
    };
    const resized = new ResizeObserver(() => {
      const wasHeadingForEnd = isHeadingForEnd(area, movedDown, heightBefore);
      if (wasHeadingForEnd && area.scrollHeight - area.scrollTop - area.clientHeight >= 1) toEnd(area);
      heightBefore = area.scrollHeight;
      scrolled();
    });
    area.addEventListener('scroll', scrolled, { passive: true });
    resized.observe(rows);
    return () => {
      area.removeEventListener('scroll', scrolled);
      resized.disconnect();
    };
  }, [canWindow, areaRef, rowsRef]);

  // Rows added at the end are observed too.
  useLayoutEffect(() => {
    const rows = rowsRef.current;
    if (!observer.current || !rows) return;
    for (; observed.current < rows.children.length; observed.current++) observer.current.observe(rows.children[observed.current]);
  });

  const isDrawn = useCallback((index: number) => !canWindow || drawn.has(index), [canWindow, drawn]);
  const heightOf = useCallback((index: number) => heights.current.get(index), []);
  return { isDrawn, heightOf };
}
