import { useState } from 'react';
import { outcomeError } from '../../foundation/api';
import { showMessage } from '../../foundation/notify';
import { updatePassword } from './accountRequests';
import { canSubmitPasswordChange, passwordChangeProblem } from './formChecks';
import { useBusyAction } from './useBusyAction';
import { ScreenHeader } from './ScreenHeader';
import { PrimaryButton, TextField } from '../../foundation/ui';

interface PasswordScreenProps {
  accountID: string;
  onBack: () => void;
  onSaved: () => void;
}

const HIDDEN_PLACEHOLDER = '••••••••';

export function PasswordScreen({ accountID, onBack, onSaved }: PasswordScreenProps) {
  const [currentPassword, setCurrentPassword] = useState('');
  const [newPassword, setNewPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const { busy, run } = useBusyAction();
  const change = { currentPassword, newPassword, confirmation };

  async function submit() {
    const problem = passwordChangeProblem(change);
    if (problem) {
      showMessage(problem);
      return;
    }
    await run(
      async () => {
        const outcome = await updatePassword(accountID, currentPassword, newPassword);
        if (outcome.kind !== 'success') throw outcomeError(outcome);
        onSaved();
      },
      { logPrefix: 'Error updating password:', message: 'Failed to update password. Try again.' },
    );
  }

  return (
    <div>
      <ScreenHeader title="Update Password" onBack={onBack} />
      <div className="flex flex-col gap-6">
        <TextField look="panel" label="Current Password" type="password" placeholder={HIDDEN_PLACEHOLDER} value={currentPassword} onChange={setCurrentPassword} />
        <hr className="border-white/5" />
        <TextField look="panel" label="New Password" type="password" placeholder={HIDDEN_PLACEHOLDER} value={newPassword} onChange={setNewPassword} />
        <TextField look="panel" label="Confirm New Password" type="password" placeholder={HIDDEN_PLACEHOLDER} value={confirmation} onChange={setConfirmation} />
        <PrimaryButton look="panel" label="UPDATE PASSWORD" busy={busy} disabled={!canSubmitPasswordChange(change)} onClick={() => void submit()} />
      </div>
    </div>
  );
}
