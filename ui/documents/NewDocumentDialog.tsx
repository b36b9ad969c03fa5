import { ModalFrame } from './ModalFrame';

export const NAME_LIMIT = 15;

interface NewDocumentDialogProps {
  name: string;
  onNameChange: (name: string) => void;
  onCreate: () => void;
  onClose: () => void;
}

/** Names a new document; the name is kept when the dialog is closed. */
export function NewDocumentDialog({ name, onNameChange, onCreate, onClose }: NewDocumentDialogProps) {
  const blank = name.trim() === '';
  return (
    <ModalFrame label="Create New Document" maxWidth={448} onClose={onClose}>
      <h2 className="font-display text-xl font-semibold text-white">Create New Document</h2>
      <p className="mt-1 text-sm text-[#888]">Give your new document a memorable name.</p>
      <label className="mt-6 block font-mono text-xs tracking-widest text-[#888] uppercase" htmlFor="notara-new-name">
        Document Name
      </label>
      <input
        id="notara-new-name"
        // Focused by the dialog (not autoFocus), so the dialog still knows which control opened it.
        data-autofocus
        value={name}
        maxLength={NAME_LIMIT}
        placeholder="e.g. Q3 Roadmap"
        onChange={(event) => onNameChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') onCreate();
        }}
        className="mt-2 w-full rounded-lg border border-white/10 bg-[#050505] px-3 py-2.5 text-sm text-white outline-none placeholder:text-[#555] focus:border-white/30"
      />
      {name.length === NAME_LIMIT && <p className="mt-1 font-mono text-xs text-[#888]">Max 15 Characters</p>}
      <div className="mt-6 flex gap-3">
        <button type="button" onClick={onClose} className="flex-1 rounded-lg border border-white/10 py-2.5 font-mono text-xs tracking-widest text-[#eaeaea] transition-colors hover:bg-white/10">
          Cancel
        </button>
        <button
          type="button"
          onClick={onCreate}
          disabled={blank}
          className="flex-1 rounded-lg bg-white py-2.5 font-mono text-xs font-medium tracking-widest text-black transition-opacity hover:opacity-90 disabled:cursor-not-allowed disabled:opacity-40"
        >
          Create Document
        </button>
      </div>
    </ModalFrame>
  );
}
