import { Check, ShieldCheck } from 'lucide-react';
import { useState } from 'react';
import { PrimaryButton } from '../foundation/ui';
import { registerNewDeveloper } from './developerAccess';

const BENEFITS = ['Dedicated Hosting Resources', 'Developer API Key Access', 'Marketplace Publishing'];

interface RegistrationCardProps {
  accountID: string;
  onRegistered: (developerKey: string) => void;
  onHaveKey: () => void;
}

/** "Developer Access": registers a new developer key for the account. */
export function RegistrationCard({ accountID, onRegistered, onHaveKey }: RegistrationCardProps) {
  const [registering, setRegistering] = useState(false);

  const register = async () => {
    setRegistering(true);
    const developerKey = await registerNewDeveloper(accountID);
    setRegistering(false);
    if (developerKey !== null) onRegistered(developerKey);
  };

  return (
    <div className="flex flex-col items-center gap-6 text-center">
      <span className="flex h-14 w-14 items-center justify-center rounded-full border border-white/10 bg-white/5">
        <ShieldCheck aria-hidden="true" className="h-7 w-7 text-white" />
      </span>
      <div className="flex flex-col gap-2">
        <h2 className="font-display text-2xl font-semibold text-white">Developer Access</h2>
        <p className="text-sm text-[#888]">Publish apps, access SDKs, and utilize Zandel hosting resources.</p>
      </div>
      <ul className="flex w-full flex-col gap-3 text-left text-sm text-[#EAEAEA]">
        {BENEFITS.map((benefit) => (
          <li key={benefit} className="flex items-center gap-3">
            <Check aria-hidden="true" className="h-4 w-4 shrink-0 text-emerald-400" />
            {benefit}
          </li>
        ))}
      </ul>
      <PrimaryButton label="Initialize Account" busyLabel="Initializing..." busy={registering} onClick={() => void register()} />
      <button type="button" onClick={onHaveKey} className="font-mono text-xs text-[#888] transition-colors hover:text-white">
        Have a developer API?
      </button>
    </div>
  );
}
