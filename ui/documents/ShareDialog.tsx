import { openInSystemBrowser, settings } from '../foundation/platform';
import { logFailure } from '../foundation/notify';
import { ModalFrame } from './ModalFrame';
import { Spinner } from './Spinner';
import type { ShareDialogState } from './useShareDialog';

interface ShareDialogProps {
  state: ShareDialogState;
  onCopy: () => void;
  onClose: () => void;
}

// The local service serves share pages on this machine's loopback address only.
const whoCanView = settings.localService
  ? 'This link works on this computer while the local service runs.'
  : 'Anyone with this link can view this document.';

/** The public link of a shared document; a share still being made goes on when it is closed. */
export function ShareDialog({ state, onCopy, onClose }: ShareDialogProps) {
  return (
    <ModalFrame label="Share Document" maxWidth={448} onClose={onClose}>
      <h2 className="font-display text-xl font-semibold text-white">Share Document</h2>
      <p className="mt-1 text-sm text-[#888]">{state.generating ? 'Generating a secure link for your document...' : whoCanView}</p>
      {state.generating ? (
        <div className="flex justify-center py-10" role="status" aria-label="Generating">
          <Spinner size={28} />
        </div>
      ) : (
        <div className="mt-6">
          <label htmlFor="notara-share-link" className="font-mono text-xs tracking-widest text-[#888] uppercase">
            Share Link
          </label>
          <div className="mt-2 flex gap-2">
            <input
              id="notara-share-link"
              readOnly
              value={state.link}
              onFocus={(event) => event.target.select()}
              className="min-w-0 flex-1 rounded-lg border border-white/10 bg-[#050505] px-3 py-2.5 font-mono text-xs text-[#cfcfcf] outline-none"
            />
            <button type="button" onClick={onCopy} className="w-24 shrink-0 rounded-lg bg-white py-2.5 font-mono text-xs font-medium text-black transition-opacity hover:opacity-90">
              {state.copied ? 'Copied!' : 'Copy'}
            </button>
          </div>
          <a
            href={state.link}
            target="_blank"
            rel="noreferrer"
            onClick={(event) => {
              // The desktop shell opens it in the system browser.
              event.preventDefault();
              openInSystemBrowser(state.link).catch((error: unknown) => logFailure('Could not open the share link:', error));
            }}
            className="mt-4 inline-block font-mono text-xs text-[#888] underline underline-offset-4 transition-colors hover:text-white"
          >
            Open link in new tab
          </a>
        </div>
      )}
    </ModalFrame>
  );
}
