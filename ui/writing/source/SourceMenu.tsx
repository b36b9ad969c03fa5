import { Clipboard, FileText, Upload, type LucideIcon } from 'lucide-react';
import type { SourceScreen } from './useTextSource';

const CHOICES: { screen: SourceScreen; label: string; Icon: LucideIcon }[] = [
  { screen: 'paste', label: 'Paste Text', Icon: Clipboard },
  { screen: 'upload', label: 'Upload File', Icon: Upload },
  { screen: 'select', label: 'Select Document', Icon: FileText },
];

/** Where the text comes from: stacked on narrow windows, side by side from 768 px. */
export function SourceMenu({ onChoose }: { onChoose: (screen: SourceScreen) => void }) {
  return (
    <div className="flex w-full flex-col gap-4 md:flex-row">
      {CHOICES.map(({ screen, label, Icon }) => (
        <button
          key={screen}
          type="button"
          onClick={() => onChoose(screen)}
          className="group flex flex-1 flex-col items-center justify-center gap-4 rounded-2xl border border-white/10 bg-[#0f0f0f] px-6 py-6 transition-colors hover:border-white/30 hover:bg-white/5 md:py-14"
        >
          <span className="flex h-14 w-14 items-center justify-center rounded-full border border-white/10 bg-white/5 text-[#eaeaea] transition-colors group-hover:text-white">
            <Icon className="h-6 w-6" aria-hidden="true" />
          </span>
          <span className="font-display text-lg font-medium text-white">{label}</span>
        </button>
      ))}
    </div>
  );
}
