// The user's stored documents for the picker's select screen. Failures leave the list
// empty and show the user nothing; the select screen then simply lists nothing.
import { useEffect, useState } from 'react';
import { FW, JSON_CONTENT, accountHeader, endpoints, serviceRequest } from '../../foundation/api';
import { logFailure } from '../../foundation/notify';
import { storedAccountID } from '../../foundation/session';
import { documentsFromAnswer, type DocumentRecord } from './documentRecords';

/** The stored documents, fetched with the account identifier kept at sign-in. */
export async function fetchDocuments(accountID: string | null): Promise<DocumentRecord[]> {
  if (!accountID) {
    logFailure('Error fetching notes:', new Error('No Account ID'));
    return [];
  }
  const outcome = await serviceRequest(endpoints.getNotes, { headers: { ...JSON_CONTENT, ...FW, ...accountHeader(accountID) } });
  if (outcome.kind === 'failed') logFailure('Error fetching notes:', outcome.error);
  return outcome.kind === 'success' ? documentsFromAnswer(outcome.body) : [];
}

/**
 * Loads the list when the view arrives. With `fallbackAccountID` (the frame's identifier)
 * the list is loaded again whenever it changes, and it stands in for a missing stored one.
 */
export function useDocumentList(fallbackAccountID: string | null = null): DocumentRecord[] {
  const [documents, setDocuments] = useState<DocumentRecord[]>([]);
  useEffect(() => {
    let current = true;
    void fetchDocuments(storedAccountID() || fallbackAccountID).then((list) => {
      // An answer for a view that is gone, or for an identifier since replaced, is dropped.
      if (current) setDocuments(list);
    });
    return () => {
      current = false;
    };
  }, [fallbackAccountID]);
  return documents;
}
