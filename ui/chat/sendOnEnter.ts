import type { KeyboardEvent } from 'react';

/** Enter in an input line sends, except while an input method is still composing a character. */
export function sendOnEnter(event: KeyboardEvent<HTMLInputElement>, onSend: () => void) {
  if (event.key !== 'Enter' || event.nativeEvent.isComposing) return;
  event.preventDefault();
  onSend();
}
