import { CheckCircle2, ImageIcon } from 'lucide-react';
import { useRef, type DragEvent } from 'react';
import { megabytesText } from './fileSize';

interface DropZoneProps {
  file: File | null;
  dragOver: boolean;
  uploading: boolean;
  onChoose: (file: File | null) => void;
  onDragOver: (dragOver: boolean) => void;
}

/** Takes a dropped file of any type, or one picked from images through "Browse Files". */
export function DropZone({ file, dragOver, uploading, onChoose, onDragOver }: DropZoneProps) {
  const picker = useRef<HTMLInputElement>(null);

  // The web view's own handling (opening the file) is suppressed, and the event stops here.
  const hold = (event: DragEvent) => {
    event.preventDefault();
    event.stopPropagation();
  };

  return (
    <div
      data-testid="drop-zone"
      onDragEnter={(event) => {
        hold(event);
        onDragOver(true);
      }}
      onDragOver={(event) => {
        hold(event);
        onDragOver(true);
      }}
      onDragLeave={(event) => {
        hold(event);
        onDragOver(false);
      }}
      onDrop={(event) => {
        hold(event);
        onDragOver(false);
        const dropped = event.dataTransfer.files[0];
        if (dropped) onChoose(dropped);
      }}
      className={[
        'mt-6 flex h-64 flex-col items-center justify-center gap-2 rounded-xl border-2 border-dashed p-6 text-center transition-colors',
        dragOver ? 'border-white bg-black' : 'border-white/15 bg-[#0a0a0a]',
        uploading ? 'pointer-events-none opacity-50' : '',
      ].join(' ')}
    >
      {file ? (
        <>
          <CheckCircle2 className="h-10 w-10 text-green-500" aria-hidden="true" />
          <p className="max-w-full truncate text-sm font-medium text-white">{file.name}</p>
          <p className="font-mono text-xs text-[#888]">{megabytesText(file.size)}</p>
          {!uploading && (
            <button type="button" onClick={() => onChoose(null)} className="font-mono text-xs text-red-400 underline underline-offset-4 hover:text-red-300">
              Remove
            </button>
          )}
        </>
      ) : (
        <>
          <ImageIcon className="h-10 w-10 text-[#666]" aria-hidden="true" />
          <p className="text-sm text-white">Drag image here</p>
          <p className="font-mono text-xs text-[#666]">or</p>
          <button type="button" onClick={() => picker.current?.click()} className="rounded-lg border border-white/15 px-4 py-2 font-mono text-xs text-[#eaeaea] transition-colors hover:bg-white/10">
            Browse Files
          </button>
        </>
      )}
      <input
        ref={picker}
        type="file"
        accept="image/*"
        aria-label="Image file"
        className="hidden"
        onChange={(event) => {
          const picked = event.target.files?.[0];
          if (picked) onChoose(picked);
          // The same file can be picked again after "Remove".
          event.target.value = '';
        }}
      />
    </div>
  );
}
