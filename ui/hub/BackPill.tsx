import { ArrowLeft } from 'lucide-react';

/** The hub's own "BACK" above the tools that draw no back control of their own. */
export function BackPill({ onBack }: { onBack: () => void }) {
  return (
    <button
      type="button"
      onClick={onBack}
      className="flex items-center gap-2 self-start rounded-full border border-white/10 bg-white/5 px-4 py-2 font-mono text-xs font-bold tracking-widest text-white hover:bg-white/10"
    >
      <ArrowLeft size={14} aria-hidden />
      BACK
    </button>
  );
}
