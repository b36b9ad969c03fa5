import { Loader2 } from 'lucide-react';

interface PrimaryButtonProps {
  label: string;
  busyLabel: string;
  busy: boolean;
  onClick: () => void;
}

/** The main action of a card; disabled with a spinner while its request runs. */
export function PrimaryButton({ label, busyLabel, busy, onClick }: PrimaryButtonProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={busy}
      className="flex w-full items-center justify-center gap-2 rounded-lg bg-white py-2.5 font-montserrat font-semibold text-black transition-colors hover:bg-gray-200 disabled:cursor-not-allowed disabled:opacity-70"
    >
      {busy && <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin" />}
      {busy ? busyLabel : label}
    </button>
  );
}
