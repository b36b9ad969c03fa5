import { Check, FileText } from 'lucide-react';
import { PrimaryButton, QuietButton, ScreenButtons } from '../shared/buttons';
import type { DocumentRecord } from '../shared/documentRecords';

interface SelectScreenProps {
  documents: readonly DocumentRecord[];
  chosen: string | null;
  onToggle: (name: string) => void;
  submitLabel: string;
  onSubmit: () => void;
  onBack: () => void;
}

export function SelectScreen({ documents, chosen, onToggle, submitLabel, onSubmit, onBack }: SelectScreenProps) {
  return (
    <div className="flex w-full flex-col gap-4">
      <p className="font-mono text-xs tracking-wider text-[#888] uppercase">Select a document from Notara</p>
      <ul className="flex max-h-[320px] flex-col gap-2 overflow-y-auto pr-1" aria-label="Documents">
        {documents.map((document, index) => {
          // Every row of the chosen name lights up, duplicates included.
          const highlighted = document.Name === chosen;
          return (
            <li key={index}>
              <button
                type="button"
                aria-pressed={highlighted}
                onClick={() => onToggle(document.Name)}
                className={`flex w-full items-center gap-4 rounded-xl border p-3 text-left transition-colors ${
                  highlighted ? 'border-emerald-400/50 bg-white/10' : 'border-white/10 bg-[#0f0f0f] hover:bg-white/5'
                }`}
              >
                <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-white/5 text-[#eaeaea]">
                  <FileText className="h-4 w-4" aria-hidden="true" />
                </span>
                <span className="flex min-w-0 flex-1 flex-col">
                  <span className="truncate text-sm text-white">{document.Name}</span>
                  <span className="font-mono text-[11px] text-[#888]">Notara Document</span>
                </span>
                {highlighted && (
                  <span className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full bg-emerald-500 text-black" data-testid="chosen-mark">
                    <Check className="h-4 w-4" aria-hidden="true" />
                  </span>
                )}
              </button>
            </li>
          );
        })}
      </ul>
      <ScreenButtons>
        <QuietButton onClick={onBack}>Back</QuietButton>
        <PrimaryButton onClick={onSubmit} disabled={chosen === null}>
          {submitLabel}
        </PrimaryButton>
      </ScreenButtons>
    </div>
  );
}
