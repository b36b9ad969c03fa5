import { DropZone } from './DropZone';
import { ModalFrame } from './ModalFrame';
import { Spinner } from './Spinner';
import type { ImportDialogState } from './useImageImport';

interface ImportDialogProps {
  state: ImportDialogState;
  onChoose: (file: File | null) => void;
  onDragOver: (dragOver: boolean) => void;
  onUpload: () => void;
  onClose: () => void;
}

/** Turns a picture into a new document. */
export function ImportDialog({ state, onChoose, onDragOver, onUpload, onClose }: ImportDialogProps) {
  return (
    <ModalFrame label="Upload Image" maxWidth={512} onClose={state.uploading ? undefined : onClose}>
      <h2 className="font-display text-xl font-semibold text-white">Upload Image</h2>
      <p className="mt-1 text-sm text-[#888]">Drag and drop or select an image from your device.</p>
      <DropZone file={state.file} dragOver={state.dragOver} uploading={state.uploading} onChoose={onChoose} onDragOver={onDragOver} />
      {state.file && (
        <button
          type="button"
          onClick={onUpload}
          disabled={state.uploading}
          className="mt-6 flex w-full items-center justify-center gap-2 rounded-lg bg-white py-2.5 font-mono text-xs font-medium tracking-widest text-black transition-opacity hover:opacity-90 disabled:cursor-not-allowed disabled:opacity-60"
        >
          {state.uploading && <Spinner tone="dark" />}
          {state.uploading ? 'Processing...' : 'Upload'}
        </button>
      )}
    </ModalFrame>
  );
}
