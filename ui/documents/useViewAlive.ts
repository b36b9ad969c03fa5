import { useCallback, useEffect, useRef } from 'react';

/**
 * A check that the view is still shown. Answers that arrive after the view was left are
 * dropped with it: no state change, no message box, no console line.
 */
export function useViewAlive(): () => boolean {
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);
  return useCallback(() => alive.current, []);
}
