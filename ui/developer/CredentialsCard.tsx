import { Check, Copy, Eye, EyeOff, KeyRound } from 'lucide-react';
import { KEY_MASK } from './developerKey';
import { useCopiedFlag } from './useCopiedFlag';

interface CredentialsCardProps {
  developerKey: string;
  revealed: boolean;
  onToggleRevealed: () => void;
}

/** The developer's key, hidden behind a mask until revealed, with a copy button. */
export function CredentialsCard({ developerKey, revealed, onToggleRevealed }: CredentialsCardProps) {
  const { copied, copy } = useCopiedFlag('Copying the developer key failed:');
  const toggleLabel = revealed ? 'Hide Key' : 'Reveal Key';
  const ToggleGlyph = revealed ? EyeOff : Eye;
  return (
    <section className="relative overflow-hidden rounded-2xl border border-white/10 bg-[#0f0f0f] p-6 pl-8">
      <span aria-hidden="true" className="absolute inset-y-0 left-0 w-1 bg-white" />
      <div className="flex items-center gap-3">
        <KeyRound aria-hidden="true" className="h-5 w-5 text-white" />
        <h2 className="font-display text-lg font-semibold text-white">Developer Credentials</h2>
      </div>
      <p className="mt-2 text-sm text-[#888]">Use this API key to authenticate your CLI tools and SDK requests.</p>
      <div className="mt-4 flex flex-wrap items-center gap-3">
        <code
          data-testid="developer-key"
          className="min-h-[2.75rem] min-w-[320px] flex-1 rounded-lg border border-white/10 bg-black px-4 py-2.5 font-mono text-sm break-all text-[#EAEAEA]"
        >
          {revealed ? developerKey : KEY_MASK}
        </code>
        <button
          type="button"
          onClick={onToggleRevealed}
          title={toggleLabel}
          aria-label={toggleLabel}
          className="flex h-11 w-11 items-center justify-center rounded-lg border border-white/10 text-[#EAEAEA] transition-colors hover:bg-white/10"
        >
          <ToggleGlyph aria-hidden="true" className="h-4 w-4" />
        </button>
        <button
          type="button"
          onClick={() => copy(developerKey)}
          className="flex h-11 items-center gap-2 rounded-lg bg-white px-4 font-mono text-xs font-medium tracking-wider text-black transition-opacity hover:opacity-90"
        >
          {copied ? <Check aria-hidden="true" className="h-4 w-4" /> : <Copy aria-hidden="true" className="h-4 w-4" />}
          {copied ? 'Copied' : 'Copy'}
        </button>
      </div>
    </section>
  );
}
