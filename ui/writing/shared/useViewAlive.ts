// Requests are not cancelled when a view is left; what they bring back afterwards is
// dropped with the view. Async steps check this flag before touching the view or the user.
import { useEffect, useRef, type RefObject } from 'react';

export function useViewAlive(): RefObject<boolean> {
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);
  return alive;
}
