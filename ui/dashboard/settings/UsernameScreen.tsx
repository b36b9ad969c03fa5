import { useState } from 'react';
import { useSession } from '../../foundation/session';
import { updateUsername } from './accountRequests';
import { canSaveUsername } from './formChecks';
import { ScreenHeader } from './ScreenHeader';
import { PrimaryButton, TextField } from '../../foundation/ui';

interface UsernameScreenProps {
  accountID: string;
  currentUsername: string;
  onBack: () => void;
  onSaved: () => void;
}

export function UsernameScreen({ accountID, currentUsername, onBack, onSaved }: UsernameScreenProps) {
  const { usernameSaved } = useSession();
  const [newUsername, setNewUsername] = useState(currentUsername);
  const [busy, setBusy] = useState(false);

  async function save() {
    setBusy(true);
    try {
      await updateUsername(accountID, newUsername);
      usernameSaved(newUsername);
      onSaved();
    } catch (error) {
      console.error('Error updating username:', error);
      window.alert('Failed to update username. Try again.');
    } finally {
      setBusy(false);
    }
  }

  return (
    <div>
      <ScreenHeader title="Update Username" onBack={onBack} />
      <div className="flex flex-col gap-6">
        <TextField look="panel" label="New Username" placeholder="Enter new username" value={newUsername} onChange={setNewUsername} />
        <PrimaryButton
            look="panel"
          label="SAVE CHANGES"
          busy={busy}
          disabled={!canSaveUsername(newUsername, currentUsername)}
          onClick={() => void save()}
        />
      </div>
    </div>
  );
}
