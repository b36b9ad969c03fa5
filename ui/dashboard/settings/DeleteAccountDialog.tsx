import { useState } from 'react';
import { Trash2 } from 'lucide-react';
import { clearSessionKeys } from '../../foundation/session';
import { removeSessionCookies } from '../cookies';
import { loadPageAfresh } from '../pageLoad';
import { deleteAccount, deletionFailureText } from './accountRequests';
import { DialogShell } from './DialogShell';
import { DIALOG_BUTTON } from './dialogButtons';

interface DeleteAccountDialogProps {
  accountID: string;
  onCancel: () => void;
}

export function DeleteAccountDialog({ accountID, onCancel }: DeleteAccountDialogProps) {
  const [deleting, setDeleting] = useState(false);

  async function confirmDeletion() {
    setDeleting(true);
    try {
      await deleteAccount(accountID);
    } catch (error) {
      // The dialog stays open so the user can try again.
      window.alert(deletionFailureText(error));
      setDeleting(false);
      return;
    }
    removeSessionCookies();
    clearSessionKeys();
    // A full page load, so nothing of the deleted account stays in memory.
    loadPageAfresh('/login');
  }

  return (
    <DialogShell label="Delete Account">
      <Trash2 className="h-8 w-8 text-[#ff6568]" aria-hidden="true" />
      <h3 className="font-display text-lg font-medium text-white">Are You Sure?</h3>
      <p className="font-mono text-[11px] leading-relaxed text-[#888]">
        By continuing, all of your data will promptly be deleted and there will be no archives.
      </p>
      <div className="flex w-full gap-2">
        <button
          type="button"
          disabled={deleting}
          onClick={() => void confirmDeletion()}
          className="w-full rounded-lg bg-[#ff6568] py-2.5 font-mono text-xs font-medium tracking-widest text-black transition-opacity hover:opacity-90 disabled:cursor-not-allowed disabled:opacity-40"
        >
          Yes
        </button>
        <button type="button" className={DIALOG_BUTTON} onClick={onCancel}>
          No
        </button>
      </div>
    </DialogShell>
  );
}
