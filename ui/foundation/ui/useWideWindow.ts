// Whether the window is at least 768 px wide: the one breakpoint between the narrow and
// the wide layouts of every view.
import { useSyncExternalStore } from 'react';

const WIDE_QUERY = '(min-width: 768px)';

function wideQuery(): MediaQueryList | null {
  return typeof window.matchMedia === 'function' ? window.matchMedia(WIDE_QUERY) : null;
}

function subscribe(onChange: () => void): () => void {
  const query = wideQuery();
  query?.addEventListener('change', onChange);
  return () => query?.removeEventListener('change', onChange);
}

// Without media queries (never the case in the app's web view) the window is taken as wide.
const isWide = () => wideQuery()?.matches ?? true;

export function useWideWindow(): boolean {
  return useSyncExternalStore(subscribe, isWide);
}
