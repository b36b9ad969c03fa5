import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';

/**
 * Puts a dialog or the drawer at the end of the page, so it covers the whole window,
 * the dashboard header included, whatever the view's own stacking.
 */
export function Overlay({ children }: { children: ReactNode }) {
  return createPortal(children, document.body);
}
