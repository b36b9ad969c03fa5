import { useState } from 'react';
import { Mail } from 'lucide-react';
import { useSession } from '../../foundation/session';
import { showMessage } from '../../foundation/notify';
import { requestEmailCode, updateEmail } from './accountRequests';
import { canRequestEmailCode, isExpectedCode, looksLikeEmail } from './formChecks';
import { useBusyAction } from './useBusyAction';
import { ScreenHeader } from './ScreenHeader';
import { PrimaryButton, TextField } from '../../foundation/ui';

interface EmailScreenProps {
  accountID: string;
  currentEmail: string;
  onBack: () => void;
  onSaved: () => void;
}

/** Two steps: send a code to the new address, then confirm it and save the address. */
export function EmailScreen({ accountID, currentEmail, onBack, onSaved }: EmailScreenProps) {
  const { emailSaved } = useSession();
  const [step, setStep] = useState<'input' | 'verify'>('input');
  const [newEmail, setNewEmail] = useState('');
  const { busy, run } = useBusyAction();
  const [alreadyLinked, setAlreadyLinked] = useState(false);
  const [expectedCode, setExpectedCode] = useState<string | null>(null);
  const [typedCode, setTypedCode] = useState('');

  function editEmail(value: string) {
    setNewEmail(value);
    setAlreadyLinked(false);
  }

  async function sendCode() {
    if (!looksLikeEmail(newEmail)) {
      showMessage('Invalid email');
      return;
    }
    await run(
      async () => {
        const outcome = await requestEmailCode(accountID, newEmail);
        if (outcome.kind === 'already-linked') {
          setAlreadyLinked(true);
        } else {
          setExpectedCode(outcome.code);
          setStep('verify');
        }
      },
      { logPrefix: 'Error requesting code:', message: 'Failed to send verification request.' },
    );
  }

  async function verifyAndSave() {
    // A code shown in the answer is compared here; otherwise the service judges it.
    if (expectedCode !== null && !isExpectedCode(typedCode, expectedCode)) {
      showMessage('Invalid verification code.');
      return;
    }
    await run(
      async () => {
        const outcome = await updateEmail(accountID, newEmail, typedCode);
        if (outcome.kind === 'wrong-code') {
          showMessage('Invalid verification code.');
          return;
        }
        if (outcome.kind === 'refused') {
          showMessage('Failed to update email on server.');
          return;
        }
        emailSaved(newEmail);
        onSaved();
      },
      { logPrefix: 'Error updating email:', message: 'Connection error.' },
    );
  }

  return (
    <div>
      <ScreenHeader title="Update Email" onBack={onBack} />
      {step === 'input' ? (
        <div className="flex flex-col gap-6">
          <p className="rounded-lg border border-yellow-500/20 bg-yellow-500/10 px-4 py-3 font-mono text-[11px] leading-relaxed text-yellow-200">
            Note: We will send a 6-digit verification code to the new address.
          </p>
          <div className="flex flex-col gap-2">
            <TextField look="panel" label="New Email Address" type="email" placeholder="name@example.com" value={newEmail} onChange={editEmail} />
            {alreadyLinked && (
              <p role="alert" className="font-mono text-[11px] text-[#ff6568]">
                {'The email ' + newEmail + ' is already linked to an account.'}
              </p>
            )}
          </div>
          <PrimaryButton
            look="panel"
            label="SEND VERIFICATION CODE"
            busy={busy}
            disabled={!canRequestEmailCode(newEmail, currentEmail)}
            onClick={() => void sendCode()}
          />
        </div>
      ) : (
        <div className="flex flex-col gap-6">
          <div className="flex items-start gap-3 rounded-lg border border-green-500/20 bg-green-500/10 px-4 py-3">
            <Mail className="mt-0.5 h-4 w-4 shrink-0 text-green-300" aria-hidden="true" />
            <div className="flex min-w-0 flex-col gap-1 font-mono text-[11px] text-green-200">
              <span>Code sent to:</span>
              <span className="break-all text-white">{newEmail}</span>
            </div>
          </div>
          <TextField look="panel" label="6-Digit Code" placeholder="123456" inputMode="numeric" value={typedCode} onChange={setTypedCode} />
          <PrimaryButton look="panel" label="VERIFY & UPDATE" busy={busy} disabled={typedCode === ''} onClick={() => void verifyAndSave()} />
          <button
            type="button"
            disabled={busy}
            onClick={() => setStep('input')}
            className="font-mono text-[11px] text-[#888] underline-offset-4 transition-colors hover:text-white hover:underline disabled:cursor-not-allowed disabled:opacity-40"
          >
            Use a different email
          </button>
        </div>
      )}
    </div>
  );
}
