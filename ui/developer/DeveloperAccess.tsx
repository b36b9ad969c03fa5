import { useState } from 'react';
import { KeyEntryCard } from './KeyEntryCard';
import { RegistrationCard } from './RegistrationCard';

interface DeveloperAccessProps {
  accountID: string;
  /** Called with the key once the service accepted a registration or a typed key. */
  onDeveloper: (developerKey: string) => void;
}

/** The developer view of a user who is not a developer yet: register, or enter an existing key. */
export function DeveloperAccess({ accountID, onDeveloper }: DeveloperAccessProps) {
  const [enteringKey, setEnteringKey] = useState(false);
  return (
    <div className="flex justify-center px-2 py-12">
      <div className="relative w-full max-w-[448px] rounded-2xl border border-white/10 bg-[#0f0f0f] p-8">
        {enteringKey ? (
          <KeyEntryCard onCancel={() => setEnteringKey(false)} onAccepted={onDeveloper} />
        ) : (
          <RegistrationCard accountID={accountID} onRegistered={onDeveloper} onHaveKey={() => setEnteringKey(true)} />
        )}
      </div>
    </div>
  );
}
