import { Spinner } from './Spinner';

/** The two looks of a main action: the sign-in cards' and the settings panel's. */
export type PrimaryButtonLook = 'card' | 'panel';

const LOOKS: Record<PrimaryButtonLook, string> = {
  card: 'gap-2 py-2.5 font-montserrat font-semibold transition-colors hover:bg-gray-200 disabled:opacity-70',
  panel: 'py-3 font-mono text-xs font-medium tracking-widest transition-opacity hover:opacity-90 disabled:opacity-30',
};

interface PrimaryButtonProps {
  label: string;
  busy: boolean;
  onClick: () => void;
  /** Shown beside the spinner while busy; without it the spinner stands alone and the label names the button. */
  busyLabel?: string;
  /** Disabled for a reason other than being busy (a form that is not complete yet). */
  disabled?: boolean;
  look?: PrimaryButtonLook;
}

/** A screen's main action: white, full width, disabled with a spinner while its request runs. */
export function PrimaryButton({ label, busy, onClick, busyLabel, disabled = false, look = 'card' }: PrimaryButtonProps) {
  const spinnerOnly = busyLabel === undefined;
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled || busy}
      aria-busy={spinnerOnly ? busy : undefined}
      aria-label={spinnerOnly ? label : undefined}
      className={`flex w-full items-center justify-center rounded-lg bg-white text-black disabled:cursor-not-allowed ${LOOKS[look]}`}
    >
      {busy && <Spinner />}
      {busy ? busyLabel : label}
    </button>
  );
}
