import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { endpoints, FW, serviceRequest } from '../api';
import { logFailure } from '../notify';

export interface RecentEntry {
  name: string;
  description: string;
  icon: string;
  documentToOpen?: string;
}

export interface SharedDocumentEntry {
  id: string;
  title: string;
}

export interface AppState {
  recents: RecentEntry[];
  addRecent: (entry: RecentEntry) => void;
  clearRecents: () => void;
  sharedDocuments: SharedDocumentEntry[];
  addSharedDocumentID: (entry: SharedDocumentEntry) => void;
  clearSharedDocuments: () => void;
  removeSharedDocumentID: (shareId: string) => Promise<void>;
}

export const RECENTS_KEY = 'app_recents';
export const SHARED_DOCUMENTS_KEY = 'shared_documents';
export const MAX_RECENTS = 5;

const AppStateContext = createContext<AppState | null>(null);

/** Reads a stored list; text that is not a JSON array is removed and the list starts empty. */
export function readStoredList<T>(key: string): T[] {
  const stored = localStorage.getItem(key);
  if (stored === null) return [];
  try {
    const parsed: unknown = JSON.parse(stored);
    if (Array.isArray(parsed)) return parsed as T[];
  } catch {
    // falls through to the reset below
  }
  localStorage.removeItem(key);
  return [];
}


export function AppStateProvider({ children }: { children: ReactNode }) {
  const [recents, setRecents] = useState<RecentEntry[]>(() => readStoredList<RecentEntry>(RECENTS_KEY));
  const [sharedDocuments, setSharedDocuments] = useState<SharedDocumentEntry[]>(() =>
    readStoredList<SharedDocumentEntry>(SHARED_DOCUMENTS_KEY),
  );

  // Written once with the starting value, then after every change.
  useEffect(() => {
    localStorage.setItem(RECENTS_KEY, JSON.stringify(recents));
  }, [recents]);
  useEffect(() => {
    localStorage.setItem(SHARED_DOCUMENTS_KEY, JSON.stringify(sharedDocuments));
  }, [sharedDocuments]);

  const addRecent = useCallback((entry: RecentEntry) => {
    setRecents((list) => [entry, ...list].slice(0, MAX_RECENTS));
  }, []);
  const clearRecents = useCallback(() => setRecents([]), []);
  const addSharedDocumentID = useCallback((entry: SharedDocumentEntry) => {
    setSharedDocuments((list) => [entry, ...list]);
  }, []);
  const clearSharedDocuments = useCallback(() => setSharedDocuments([]), []);
  const removeSharedDocumentID = useCallback(async (shareId: string) => {
    // No account-id: the share id alone names what is withdrawn. The answer's body is not read.
    const outcome = await serviceRequest(endpoints.deleteShareId, { headers: { ...FW, 'share-id': shareId }, read: 'none' });
    if (outcome.kind === 'success') {
      setSharedDocuments((list) => list.filter((entry) => entry.id !== shareId));
    } else if (outcome.kind === 'failed') {
      logFailure('Failed to remove shared document', outcome.error);
    }
  }, []);

  const value = useMemo<AppState>(
    () => ({
      recents,
      addRecent,
      clearRecents,
      sharedDocuments,
      addSharedDocumentID,
      clearSharedDocuments,
      removeSharedDocumentID,
    }),
    [recents, addRecent, clearRecents, sharedDocuments, addSharedDocumentID, clearSharedDocuments, removeSharedDocumentID],
  );

  return <AppStateContext.Provider value={value}>{children}</AppStateContext.Provider>;
}

export function useAppState(): AppState {
  const state = useContext(AppStateContext);
  if (!state) throw new Error('useAppState must be used inside AppStateProvider');
  return state;
}
