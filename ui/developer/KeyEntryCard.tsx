import { ArrowLeft, CircleAlert, KeyRound } from 'lucide-react';
import { useState } from 'react';
import { PrimaryButton } from '../foundation/ui';
import { KEY_CHECK_TEXT, signInWithKey } from './developerAccess';

interface KeyEntryCardProps {
  onCancel: () => void;
  onAccepted: (developerKey: string) => void;
}

/** "Enter Credentials": signs in with an existing developer key, taken exactly as typed. */
export function KeyEntryCard({ onCancel, onAccepted }: KeyEntryCardProps) {
  const [typedKey, setTypedKey] = useState('');
  const [verifying, setVerifying] = useState(false);
  const [errorText, setErrorText] = useState('');

  const authenticate = async () => {
    // A key of spaces only enables the button but sends nothing.
    if (typedKey.trim() === '') return;
    setVerifying(true);
    setErrorText('');
    const result = await signInWithKey(typedKey);
    setVerifying(false);
    if (result === 'accepted') onAccepted(typedKey);
    else setErrorText(KEY_CHECK_TEXT[result]);
  };

  return (
    <div className="flex flex-col items-center gap-6 text-center">
      <button
        type="button"
        onClick={onCancel}
        aria-label="Back to registration"
        className="absolute top-4 left-4 flex h-8 w-8 items-center justify-center rounded-full text-[#888] transition-colors hover:bg-white/10 hover:text-white"
      >
        <ArrowLeft aria-hidden="true" className="h-4 w-4" />
      </button>
      <span className="flex h-14 w-14 items-center justify-center rounded-full border border-white/10 bg-white/5">
        <KeyRound aria-hidden="true" className="h-7 w-7 text-white" />
      </span>
      <div className="flex flex-col gap-2">
        <h2 className="font-display text-2xl font-semibold text-white">Enter Credentials</h2>
        <p className="text-sm text-[#888]">Authenticate using your existing key.</p>
      </div>
      <div className="flex w-full flex-col gap-2 text-left">
        <label htmlFor="developer-api-key" className="font-mono text-xs tracking-widest text-[#888] uppercase">
          Developer API Key
        </label>
        <input
          id="developer-api-key"
          type="text"
          value={typedKey}
          onChange={(event) => setTypedKey(event.target.value)}
          placeholder="xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"
          autoComplete="off"
          spellCheck={false}
          className="w-full rounded-lg border border-white/10 bg-black px-3 py-2.5 font-mono text-sm text-white placeholder:text-[#555] focus:border-white/40 focus:outline-none"
        />
        {errorText !== '' && (
          <p role="alert" className="flex items-center gap-2 text-sm text-red-400">
            <CircleAlert aria-hidden="true" className="h-4 w-4 shrink-0" />
            {errorText}
          </p>
        )}
      </div>
      <PrimaryButton label="Authenticate" busyLabel="Verifying..." busy={verifying} disabled={typedKey === ''} onClick={() => void authenticate()} />
    </div>
  );
}
