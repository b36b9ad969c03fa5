import { useState } from 'react';
import { Trash2 } from 'lucide-react';
import { showMessage } from '../../foundation/notify';
import { useSession } from '../../foundation/session';
import { DialogShell, YesNoRow } from '../../foundation/ui';
import { loadPageAfresh } from '../pageLoad';
import { deleteAccount, deletionFailureText, DELETION_REFUSED_TEXT } from './accountRequests';

interface DeleteAccountDialogProps {
  accountID: string;
  onCancel: () => void;
}

export function DeleteAccountDialog({ accountID, onCancel }: DeleteAccountDialogProps) {
  const { endDeletedAccount } = useSession();
  const [deleting, setDeleting] = useState(false);

  async function confirmDeletion() {
    setDeleting(true);
    const outcome = await deleteAccount(accountID);
    if (outcome.kind !== 'success') {
      // The dialog stays open so the user can try again.
      showMessage(outcome.kind === 'refused' ? DELETION_REFUSED_TEXT : deletionFailureText(outcome.error));
      setDeleting(false);
      return;
    }
    endDeletedAccount();
    // A full page load, so nothing of the deleted account stays in memory.
    loadPageAfresh('/login');
  }

  return (
    <DialogShell label="Delete Account" onCancel={onCancel}>
      <Trash2 className="h-8 w-8 text-[#ff6568]" aria-hidden="true" />
      <h3 className="font-display text-lg font-medium text-white">Are You Sure?</h3>
      <p className="font-mono text-[11px] leading-relaxed text-[#888]">
        By continuing, all of your data will promptly be deleted and there will be no archives.
      </p>
      <YesNoRow tone="danger" yesDisabled={deleting} onYes={() => void confirmDeletion()} onNo={onCancel} />
    </DialogShell>
  );
}
