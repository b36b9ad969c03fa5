// "Copy" buttons: write a text to the system clipboard, then read "Copied" for 2 seconds.
import { useCallback, useEffect, useRef, useState } from 'react';
import { logFailure } from '../foundation/notify';

const COPIED_FOR_MS = 2000;

/** `copy(text)` writes to the clipboard and sets `copied`, which clears itself 2 s later. */
export function useCopiedFlag(failurePrefix: string): { copied: boolean; copy: (text: string) => void } {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = useCallback(
    (text: string) => {
      const clipboard = navigator.clipboard as Clipboard | undefined;
      const writing = clipboard ? clipboard.writeText(text) : Promise.reject(new Error('The clipboard is not available.'));
      // "Copied" only once the text is really there; a refusal is logged without the text.
      writing.then(
        () => {
          setCopied(true);
          clearTimeout(timer.current);
          timer.current = setTimeout(() => setCopied(false), COPIED_FOR_MS);
        },
        (error: unknown) => logFailure(failurePrefix, error instanceof Error ? error.message : 'refused'),
      );
    },
    [failurePrefix],
  );

  return { copied, copy };
}
