import { useRef } from 'react';
import { useDialogFocus } from '../foundation/ui';

/** Tells where the account identifier is shown in the phone app. */
export function LocateAccountIdDialog({ onClose }: { onClose: () => void }) {
  const dialogRef = useRef<HTMLDivElement>(null);
  useDialogFocus(dialogRef, onClose);
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center p-4">
      <div aria-hidden="true" onClick={onClose} className="absolute inset-0 bg-black/70 backdrop-blur-sm" />
      <div
        ref={dialogRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby="locate-account-id-title"
        className="relative w-full max-w-sm rounded-2xl border border-white/10 bg-[#171717] p-6 font-inter text-white shadow-2xl"
      >
        <h2 id="locate-account-id-title" className="font-montserrat text-xl font-bold">
          Locate Account ID
        </h2>
        <ol className="mt-4 list-decimal space-y-2 pl-5 text-sm text-gray-300">
          <li>
            In the iOS app, tap your <strong className="text-white">Profile Picture</strong>.
          </li>
          <li>
            Scroll to the <strong className="text-white">bottom</strong>.
          </li>
          <li>
            <strong className="text-white">Long press</strong> on the text below the Zandel Logo.
          </li>
        </ol>
        <button
          type="button"
          onClick={onClose}
          className="mt-6 w-full rounded-lg bg-white py-2.5 font-montserrat font-semibold text-black transition-colors hover:bg-gray-200"
        >
          Got it
        </button>
      </div>
    </div>
  );
}
