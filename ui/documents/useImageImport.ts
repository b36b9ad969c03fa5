import { useCallback, useState } from 'react';
import { logFailure, showMessage } from '../foundation/notify';
import { storedAccountID } from '../foundation/session';
import { importedNoteFromAnswer } from './answers';
import { nowAsRecordDate, type DocumentRecord } from './documentRecord';
import { requestImageUpload, requestSaveDocument } from './documentRequests';

export interface ImportDialogState {
  open: boolean;
  file: File | null;
  dragOver: boolean;
  uploading: boolean;
}

const CLOSED: ImportDialogState = { open: false, file: null, dragOver: false, uploading: false };

/**
 * Sends the chosen picture to be read, saves the answer as a new document and hands its
 * record to `onImported` (the view puts it first in the list without opening it).
 */
export function useImageImport(onImported: (record: DocumentRecord) => void, isAlive: () => boolean) {
  const [dialog, setDialog] = useState<ImportDialogState>(CLOSED);

  const openDialog = useCallback(() => setDialog({ ...CLOSED, open: true }), []);
  const closeDialog = useCallback(() => setDialog(CLOSED), []);
  const choose = useCallback((file: File | null) => setDialog((current) => ({ ...current, file })), []);
  const setDragOver = useCallback((dragOver: boolean) => setDialog((current) => (current.dragOver === dragOver ? current : { ...current, dragOver })), []);

  const upload = useCallback(async () => {
    const file = dialog.file;
    if (!file) return;
    setDialog((current) => ({ ...current, uploading: true }));
    try {
      const accountID = storedAccountID();
      if (accountID === null) throw new Error('No Account ID');
      const uploaded = await requestImageUpload(accountID, file);
      if (uploaded.kind === 'failed') throw uploaded.error;
      if (uploaded.kind === 'refused') throw new Error('Failed to process photo upload.');
      const { title, notes } = importedNoteFromAnswer(uploaded.body);
      const saved = await requestSaveDocument(accountID, title, notes, 'Web');
      if (saved.kind === 'failed') throw saved.error;
      if (saved.kind === 'refused') throw new Error(`Save note failed! Status: ${saved.status}`);
      if (!isAlive()) return;
      onImported({ Name: title, Content: notes, Created: nowAsRecordDate() });
      setDialog(CLOSED);
    } catch (error) {
      if (!isAlive()) return;
      logFailure('Error processing photo upload:', error);
      showMessage('Failed to process photo upload. Please try again.');
      setDialog((current) => ({ ...current, uploading: false }));
    }
  }, [dialog.file, onImported, isAlive]);

  return { dialog, openDialog, closeDialog, choose, setDragOver, upload };
}
