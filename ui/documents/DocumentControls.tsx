import { Share2 } from 'lucide-react';

interface DocumentControlsProps {
  editing: boolean;
  saving: boolean;
  onBack: () => void;
  onEdit: () => void;
  onSave: () => void;
  onCancel: () => void;
  onShare: () => void;
}

const QUIET = 'rounded-lg border border-white/10 px-4 py-2 font-mono text-xs tracking-wider text-[#eaeaea] transition-colors hover:bg-white/10 disabled:cursor-not-allowed disabled:opacity-40';
const MAIN = 'rounded-lg bg-white px-4 py-2 font-mono text-xs font-medium tracking-wider text-black transition-opacity hover:opacity-90 disabled:cursor-not-allowed disabled:opacity-50';

/** The row above an open document: back, edit or save and cancel, and share. */
export function DocumentControls({ editing, saving, onBack, onEdit, onSave, onCancel, onShare }: DocumentControlsProps) {
  return (
    <div className="flex flex-wrap items-center gap-2">
      <button type="button" onClick={onBack} className={QUIET}>
        ← Back
      </button>
      <div className="ml-auto flex flex-wrap items-center gap-2">
        {editing ? (
          <>
            <button type="button" onClick={onSave} disabled={saving} className={MAIN}>
              {saving ? 'Saving...' : 'Save Changes'}
            </button>
            <button type="button" onClick={onCancel} disabled={saving} className={QUIET}>
              Cancel
            </button>
          </>
        ) : (
          <button type="button" onClick={onEdit} className={MAIN}>
            Edit Document
          </button>
        )}
        <button type="button" onClick={onShare} className={`${QUIET} flex items-center gap-2`}>
          <Share2 className="h-3.5 w-3.5" aria-hidden="true" />
          Share
        </button>
      </div>
    </div>
  );
}
