import { useCallback, useState } from 'react';
import { logFailure, showMessage } from '../../foundation/notify';

/** How a failed action is reported: a console line prefix and a blocking message. */
export interface ActionFailure {
  logPrefix: string;
  message: string;
}

/**
 * A settings screen's action: busy while it runs, and an exception it throws is reported
 * with the screen's console line and message. The screen's inputs stay as they were.
 */
export function useBusyAction() {
  const [busy, setBusy] = useState(false);
  const run = useCallback(async (action: () => Promise<void>, failure: ActionFailure) => {
    setBusy(true);
    try {
      await action();
    } catch (error) {
      logFailure(failure.logPrefix, error);
      showMessage(failure.message);
    } finally {
      setBusy(false);
    }
  }, []);
  return { busy, run };
}
