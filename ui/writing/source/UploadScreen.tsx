import { useRef } from 'react';
import { FileText, UploadCloud, X } from 'lucide-react';
import { PrimaryButton, QuietButton, ScreenButtons } from '../shared/buttons';
import { fileSizeText } from './sourceRules';

interface UploadScreenProps {
  file: File | null;
  onChoose: (file: File | null) => void;
  submitLabel: string;
  onSubmit: () => void;
  onBack: () => void;
}

export function UploadScreen({ file, onChoose, submitLabel, onSubmit, onBack }: UploadScreenProps) {
  const picker = useRef<HTMLInputElement>(null);
  return (
    <div className="flex w-full flex-col gap-4">
      <input
        ref={picker}
        type="file"
        accept=".pdf,.txt"
        hidden
        data-testid="file-picker"
        onChange={(event) => {
          onChoose(event.target.files?.[0] ?? null);
          // Lets the same file be picked again after the cross cleared it.
          event.target.value = '';
        }}
      />
      {file ? (
        <div className="flex items-center gap-4 rounded-xl border border-white/10 bg-[#0f0f0f] p-4">
          <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-white/5 text-[#eaeaea]">
            <FileText className="h-5 w-5" aria-hidden="true" />
          </span>
          <div className="flex min-w-0 flex-1 flex-col">
            <span className="truncate text-sm text-white">{file.name}</span>
            <span className="font-mono text-xs text-[#888]">{fileSizeText(file.size)}</span>
          </div>
          <button
            type="button"
            aria-label="Remove file"
            onClick={() => onChoose(null)}
            className="rounded-full p-2 text-[#888] transition-colors hover:bg-white/10 hover:text-white"
          >
            <X className="h-4 w-4" aria-hidden="true" />
          </button>
        </div>
      ) : (
        <button
          type="button"
          onClick={() => picker.current?.click()}
          className="flex h-56 w-full flex-col items-center justify-center gap-3 rounded-xl border-2 border-dashed border-white/15 bg-[#0f0f0f]/60 transition-colors hover:border-white/35 hover:bg-white/5"
        >
          <UploadCloud className="h-8 w-8 text-[#888]" aria-hidden="true" />
          <span className="text-sm font-medium text-white">Click to upload document</span>
          <span className="font-mono text-xs text-[#888]">PDF or TXT files only</span>
        </button>
      )}
      <ScreenButtons>
        <QuietButton onClick={onBack}>Back</QuietButton>
        <PrimaryButton onClick={onSubmit} disabled={!file}>
          {submitLabel}
        </PrimaryButton>
      </ScreenButtons>
    </div>
  );
}
