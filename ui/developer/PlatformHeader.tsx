import { ArrowLeft } from 'lucide-react';
import { settings } from '../foundation/platform';

/** The platform's header bar: the round back button, the logo tile and the title. */
export function PlatformHeader({ onBack }: { onBack: () => void }) {
  return (
    <header className="flex items-center gap-4 border-b border-white/5 pb-6">
      <button
        type="button"
        onClick={onBack}
        aria-label="Back"
        className="flex h-10 w-10 items-center justify-center rounded-full border border-white/10 bg-[#0f0f0f] text-[#EAEAEA] transition-colors hover:bg-white/10"
      >
        <ArrowLeft aria-hidden="true" className="h-4 w-4" />
      </button>
      <div className="flex h-9 w-9 items-center justify-center overflow-hidden rounded-md border border-white/10 bg-[#0f0f0f] p-1.5">
        <img src={settings.pictures.productLogo} alt="Zandel" className="h-full w-full object-contain" />
      </div>
      <span className="font-display text-lg font-semibold tracking-tight text-white">Zandel Apps</span>
    </header>
  );
}
