import { useState } from 'react';
import { writeYearLongCookie } from '../cookies';
import { updateUsername } from './accountRequests';
import { canSaveUsername } from './formChecks';
import { FormField } from './FormField';
import { ScreenHeader } from './ScreenHeader';
import { SubmitButton } from './SubmitButton';

interface UsernameScreenProps {
  accountID: string;
  currentUsername: string;
  onBack: () => void;
  onSaved: () => void;
}

export function UsernameScreen({ accountID, currentUsername, onBack, onSaved }: UsernameScreenProps) {
  const [newUsername, setNewUsername] = useState(currentUsername);
  const [busy, setBusy] = useState(false);

  async function save() {
    setBusy(true);
    try {
      await updateUsername(accountID, newUsername);
      writeYearLongCookie('username', newUsername);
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
        <FormField label="New Username" placeholder="Enter new username" value={newUsername} onChange={setNewUsername} />
        <SubmitButton
          label="SAVE CHANGES"
          busy={busy}
          disabled={!canSaveUsername(newUsername, currentUsername)}
          onClick={() => void save()}
        />
      </div>
    </div>
  );
}
