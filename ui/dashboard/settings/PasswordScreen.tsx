import { useState } from 'react';
import { updatePassword } from './accountRequests';
import { canSubmitPasswordChange, passwordChangeProblem } from './formChecks';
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
  const [busy, setBusy] = useState(false);
  const change = { currentPassword, newPassword, confirmation };

  async function submit() {
    const problem = passwordChangeProblem(change);
    if (problem) {
      window.alert(problem);
      return;
    }
    setBusy(true);
    try {
      await updatePassword(accountID, currentPassword, newPassword);
      onSaved();
    } catch (error) {
      console.error('Error updating password:', error);
      window.alert('Failed to update password. Try again.');
    } finally {
      setBusy(false);
    }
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
