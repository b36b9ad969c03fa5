import { useRef, type ReactNode } from 'react';
import { useDialogFocus } from './useDialogFocus';

interface DialogShellProps {
  label: string;
  /** The dialog's cancel choice; Escape runs it too. */
  onCancel?: () => void;
  children: ReactNode;
}

/** Covers the panel with a dark blurred layer; only the dialog's own buttons (and Escape) close it. */
export function DialogShell({ label, onCancel, children }: DialogShellProps) {
  const dialogRef = useRef<HTMLDivElement>(null);
  useDialogFocus(dialogRef, onCancel);
  return (
    <div className="absolute inset-0 z-20 flex items-center justify-center bg-black/70 p-6 backdrop-blur-sm">
      <div
        ref={dialogRef}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        className="flex w-full max-w-xs flex-col items-center gap-4 rounded-2xl border border-white/10 bg-[#0F0F0F] p-6 text-center"
      >
        {children}
      </div>
    </div>
  );
}
