import { useEffect, useRef, type RefObject } from 'react';

/**
 * Keeps the keyboard where the user is working when a view changes under them: the control
 * they used (a card, a step's button, FINISH) is often gone from the new view, which drops
 * focus to the page itself, so the next Tab would start again at the top of the window.
 * Whenever `view` changes (not on the first showing) and nothing has focus, or the focused
 * control has just been disabled, the container (tabIndex -1) takes it, and Tab goes on from
 * there. A control the new view focused itself keeps its focus.
 */
export function useFocusRescue(containerRef: RefObject<HTMLElement | null>, view: unknown): void {
  const shownView = useRef(view);
  useEffect(() => {
    if (Object.is(shownView.current, view)) return;
    shownView.current = view;
    const active = document.activeElement;
    // A control disabled by the change (NEXT until an answer is picked) is about to lose focus too.
    const lost = active === null || active === document.body || active.matches(':disabled');
    if (lost) containerRef.current?.focus({ preventScroll: true });
  }, [containerRef, view]);
}
