import { ArrowLeft } from 'lucide-react';

interface ScreenHeaderProps {
  title: string;
  /** Returns to the main screen without saving. */
  onBack: () => void;
}

export function ScreenHeader({ title, onBack }: ScreenHeaderProps) {
  return (
    <div className="mb-8 flex items-center gap-4">
      <button
        type="button"
        onClick={onBack}
        aria-label="Back"
        className="flex h-9 w-9 items-center justify-center rounded-full border border-white/10 bg-white/5 text-[#EAEAEA] transition-colors hover:bg-white/10"
      >
        <ArrowLeft className="h-4 w-4" aria-hidden="true" />
      </button>
      <h2 className="font-display text-xl font-medium text-white">{title}</h2>
    </div>
  );
}
