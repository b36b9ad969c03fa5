import { useState } from 'react';
import { useSession } from '../../foundation/session';
import { outcomeError } from '../../foundation/api';
import { updateUsername } from './accountRequests';
import { canSaveUsername } from './formChecks';
import { useBusyAction } from './useBusyAction';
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
  const { busy, run } = useBusyAction();

  function save() {
    return run(
      async () => {
        const outcome = await updateUsername(accountID, newUsername);
        if (outcome.kind !== 'success') throw outcomeError(outcome);
        usernameSaved(newUsername);
        onSaved();
      },
      { logPrefix: 'Error updating username:', message: 'Failed to update username. Try again.' },
    );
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
