import { useRef, type ReactNode } from 'react';
import { useDialogFocus } from '../foundation/ui';
import { Overlay } from './Overlay';

interface ModalFrameProps {
  label: string;
  /** Panel width limit in px (448 or 512). */
  maxWidth: number;
  /** Without it the close mark is hidden and Escape does nothing (a running upload). */
  onClose?: () => void;
  children: ReactNode;
}

/** A window-wide dark, blurred backdrop with a centred panel and a "✕" at its top right. */
export function ModalFrame({ label, maxWidth, onClose, children }: ModalFrameProps) {
  const dialogRef = useRef<HTMLDivElement>(null);
  useDialogFocus(dialogRef, onClose);
  return (
    <Overlay>
      <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/70 p-4 font-inter backdrop-blur-sm">
        <div
          ref={dialogRef}
          role="dialog"
          aria-modal="true"
          aria-label={label}
          className="relative w-full rounded-2xl border border-white/10 bg-[#0f0f0f] p-6 text-[#eaeaea] shadow-2xl"
          style={{ maxWidth }}
        >
          {onClose && (
            <button type="button" onClick={onClose} aria-label="Close" className="absolute top-4 right-4 rounded-md px-2 py-1 text-sm text-[#888] transition-colors hover:text-white">
              ✕
            </button>
          )}
          {children}
        </div>
      </div>
    </Overlay>
  );
}
