import { TriangleAlert } from 'lucide-react';
import { useRef } from 'react';
import { Spinner, useDialogFocus } from '../foundation/ui';

interface OfflineDialogProps {
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

/** Asks before a live frontend is taken offline. */
export function OfflineDialog({ busy, onCancel, onConfirm }: OfflineDialogProps) {
  const dialogRef = useRef<HTMLDivElement>(null);
  useDialogFocus(dialogRef, onCancel);
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/70 p-6 backdrop-blur-sm">
      <div
        ref={dialogRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby="offline-dialog-title"
        className="flex w-full max-w-md flex-col items-center gap-4 rounded-2xl border border-white/10 bg-[#0f0f0f] p-8 text-center"
      >
        <span className="flex h-14 w-14 items-center justify-center rounded-full bg-red-500/15">
          <TriangleAlert aria-hidden="true" className="h-7 w-7 text-red-400" />
        </span>
        <h2 id="offline-dialog-title" className="font-display text-xl font-semibold text-white">
          Take Frontend Offline?
        </h2>
        <p className="text-sm text-[#888]">
          This will immediately make your frontend inaccessible to users.
          <br />
          <br />
          <span className="text-red-400">
            Warning: Prolonged &quot;Not Live&quot; status may result in your container being removed from hosting entirely to save resources.
          </span>
        </p>
        <div className="flex w-full gap-3 pt-2">
          <button
            type="button"
            data-autofocus
            onClick={onCancel}
            className="flex-1 rounded-lg border border-white/10 py-2.5 font-mono text-xs text-[#EAEAEA] transition-colors hover:bg-white/10"
          >
            Cancel
          </button>
          <button
            type="button"
            onClick={onConfirm}
            disabled={busy}
            aria-label="Confirm"
            aria-busy={busy}
            className="flex flex-1 items-center justify-center rounded-lg bg-red-500 py-2.5 font-mono text-xs font-medium text-white transition-opacity hover:opacity-90 disabled:cursor-not-allowed disabled:opacity-60"
          >
            {busy ? <Spinner /> : 'Confirm'}
          </button>
        </div>
      </div>
    </div>
  );
}
