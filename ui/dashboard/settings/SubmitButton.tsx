import { Loader2 } from 'lucide-react';

interface SubmitButtonProps {
  label: string;
  disabled: boolean;
  busy: boolean;
  onClick: () => void;
}

/** The screen's main action; while busy it shows a spinner and cannot be pressed. */
export function SubmitButton({ label, disabled, busy, onClick }: SubmitButtonProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled || busy}
      aria-busy={busy}
      aria-label={label}
      className="flex w-full items-center justify-center rounded-lg bg-white py-3 font-mono text-xs font-medium tracking-widest text-black transition-opacity hover:opacity-90 disabled:cursor-not-allowed disabled:opacity-30"
    >
      {busy ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" /> : label}
    </button>
  );
}
