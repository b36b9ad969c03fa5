import type { ReactNode } from 'react';

interface DialogShellProps {
  label: string;
  children: ReactNode;
}

/** Covers the panel with a dark blurred layer; only the dialog's own buttons close it. */
export function DialogShell({ label, children }: DialogShellProps) {
  return (
    <div className="absolute inset-0 z-20 flex items-center justify-center bg-black/70 p-6 backdrop-blur-sm">
      <div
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
