import { useCallback, useEffect, useRef, useState } from 'react';
import { logFailure, showMessage } from '../foundation/notify';
import { shareLink } from '../foundation/platform';
import { storedAccountID, type SharedDocumentEntry } from '../foundation/session';
import { shareIdFromAnswer } from './answers';
import type { DocumentRecord } from './documentRecord';
import { requestShareId } from './documentRequests';
import { shareCreationDate } from './shareDate';

export const COPIED_MS = 2000;

export interface ShareDialogState {
  open: boolean;
  generating: boolean;
  /** Empty while none. */
  link: string;
  copied: boolean;
}

const CLOSED: ShareDialogState = { open: false, generating: false, link: '', copied: false };

interface Options {
  accountID: string;
  documents: readonly DocumentRecord[];
  addSharedDocumentID: (entry: SharedDocumentEntry) => void;
  isAlive: () => boolean;
}

/** Publishing a document under a share id, and copying its link. */
export function useShareDialog({ accountID, documents, addSharedDocumentID, isAlive }: Options) {
  const [dialog, setDialog] = useState<ShareDialogState>(CLOSED);
  const latestShare = useRef(0);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(copiedTimer.current), []);

  const share = useCallback(
    async (name: string, content: string, created?: string) => {
      const shareNumber = ++latestShare.current;
      // Only the newest share drives the dialog; an older one (its dialog closed) still
      // registers its entry, so the user can withdraw it later.
      const drivesDialog = () => isAlive() && shareNumber === latestShare.current;
      setDialog({ open: true, generating: true, link: '', copied: false });
      const creationDate = shareCreationDate(created, documents, name);
      try {
        const outcome = await requestShareId(storedAccountID() ?? accountID, name, content, creationDate);
        if (outcome.kind === 'failed') throw outcome.error;
        if (outcome.kind === 'refused') throw new Error('Failed to generate share link');
        const shareId = shareIdFromAnswer(outcome.body);
        addSharedDocumentID({ id: shareId, title: name });
        if (drivesDialog()) setDialog((current) => ({ ...current, generating: false, link: shareLink(shareId) }));
      } catch (error) {
        if (!isAlive()) return;
        logFailure('Share error:', error);
        showMessage('Could not generate share link. Please try again.');
        if (drivesDialog()) setDialog(CLOSED);
      }
    },
    [accountID, documents, addSharedDocumentID, isAlive],
  );

  const copy = useCallback(() => {
    const link = dialog.link;
    if (link === '') return;
    // No fallback and no message: "Copied!" shows only once the clipboard took the link.
    navigator.clipboard.writeText(link).then(
      () => {
        if (!isAlive()) return;
        setDialog((current) => ({ ...current, copied: true }));
        clearTimeout(copiedTimer.current);
        copiedTimer.current = setTimeout(() => setDialog((current) => ({ ...current, copied: false })), COPIED_MS);
      },
      () => undefined,
    );
  }, [dialog.link, isAlive]);

  const close = useCallback(() => setDialog((current) => ({ ...current, open: false })), []);

  return { dialog, share, copy, close };
}
