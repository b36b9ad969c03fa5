import { useEffect, useRef, type RefObject } from 'react';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';

function focusableInside(container: HTMLElement): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(FOCUSABLE)).filter((element) => !element.closest('[inert]'));
}

/**
 * The keyboard rules every modal dialog follows: focus moves into the dialog when it opens,
 * Tab and Shift+Tab cycle inside it, Escape cancels (only where the dialog has a cancel
 * choice, given as `onEscape`), and focus goes back to the control that opened it.
 * Keys are handled on the dialog element itself, so a dialog opened on top of another
 * one handles them first and the one below stays as it is. A dialog that stays mounted
 * while hidden passes `open`.
 */
export function useDialogFocus(dialogRef: RefObject<HTMLElement | null>, onEscape?: () => void, open = true): void {
  // The latest Escape handler, read when the key arrives, so a new callback each render
  // does not re-run the effect (which would move focus again).
  const escapeRef = useRef(onEscape);
  escapeRef.current = onEscape;

  useEffect(() => {
    const dialog = dialogRef.current;
    if (!open || !dialog) return;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;

    if (!dialog.contains(document.activeElement)) {
      // A control marked data-autofocus (the safe choice, e.g. "No") goes first.
      const first = dialog.querySelector<HTMLElement>('[data-autofocus]') ?? focusableInside(dialog)[0];
      if (first) first.focus();
      else {
        dialog.tabIndex = -1;
        dialog.focus();
      }
    }

    function onKeyDown(event: KeyboardEvent) {
      if (event.key === 'Escape' && escapeRef.current) {
        event.stopPropagation();
        event.preventDefault();
        escapeRef.current();
        return;
      }
      if (event.key !== 'Tab' || !dialog) return;
      event.stopPropagation();
      const focusable = focusableInside(dialog);
      if (focusable.length === 0) {
        event.preventDefault();
        return;
      }
      const first = focusable[0];
      const last = focusable[focusable.length - 1];
      const active = document.activeElement;
      if (event.shiftKey && (active === first || !dialog.contains(active))) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (active === last || !dialog.contains(active))) {
        event.preventDefault();
        first.focus();
      }
    }

    dialog.addEventListener('keydown', onKeyDown);
    return () => {
      dialog.removeEventListener('keydown', onKeyDown);
      // Back to the opener, unless it has left the page or focus was already moved on purpose.
      if (opener?.isConnected && (document.activeElement === document.body || document.activeElement === null || dialog.contains(document.activeElement))) {
        opener.focus();
      }
    };
  }, [dialogRef, open]);
}
