// Moving through a deck: the card turns back to its term at once, and the next card's
// text appears 150 ms later, once the turn has begun.
import { useCallback, useEffect, useRef, useState } from 'react';

export const TEXT_CHANGE_DELAY_MS = 150;

export interface CardStepper {
  current: number;
  flipped: boolean;
  flip: () => void;
  step: (by: 1 | -1) => void;
  reset: () => void;
}

export function useCardStepper(deckSize: number): CardStepper {
  const [current, setCurrent] = useState(0);
  const [flipped, setFlipped] = useState(false);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  const step = useCallback(
    (by: 1 | -1) => {
      setFlipped(false);
      const timer = setTimeout(() => {
        timers.current.delete(timer);
        // Quick presses each move one card, but never past either end of the deck.
        setCurrent((index) => Math.min(Math.max(index + by, 0), Math.max(deckSize - 1, 0)));
      }, TEXT_CHANGE_DELAY_MS);
      timers.current.add(timer);
    },
    [deckSize],
  );

  const reset = useCallback(() => {
    for (const timer of timers.current) clearTimeout(timer);
    timers.current.clear();
    setCurrent(0);
    setFlipped(false);
  }, []);

  return { current, flipped, flip: () => setFlipped((value) => !value), step, reset };
}
