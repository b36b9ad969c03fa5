import { useEffect, type Dispatch } from 'react';
import { logFailure } from '../foundation/notify';
import { storedAccountID } from '../foundation/session';
import { documentsFromAnswer } from './documentRecord';
import { requestDocumentList } from './documentRequests';
import type { LibraryAction } from './libraryState';

/**
 * Loads the list once, when the view is created, and opens `documentToOpen` if it is listed
 * (without a recents entry). A refused list stays empty without a message.
 */
export function useDocumentList(dispatch: Dispatch<LibraryAction>, documentToOpen: string | undefined, isAlive: () => boolean): void {
  useEffect(() => {
    const accountID = storedAccountID();
    if (accountID === null) {
      logFailure('Error fetching notes:', new Error('No Account ID'));
      dispatch({ type: 'loadFailed' });
      return;
    }
    dispatch({ type: 'loadStarted' });
    void (async () => {
      const outcome = await requestDocumentList(accountID);
      if (!isAlive()) return;
      try {
        if (outcome.kind === 'failed') throw outcome.error;
        if (outcome.kind === 'success') dispatch({ type: 'listed', documents: documentsFromAnswer(outcome.body), documentToOpen });
      } catch (error) {
        logFailure('Error fetching notes:', error);
        dispatch({ type: 'loadFailed' });
      } finally {
        dispatch({ type: 'loadFinished' });
      }
    })();
    // Runs once per view: the view is created afresh on each entry to the tab.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}
