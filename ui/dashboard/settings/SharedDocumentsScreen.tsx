import { ExternalLink, FileText, Trash2 } from 'lucide-react';
import { useAppState } from '../../foundation/session';
import { shareLink } from '../../foundation/platform/settings';
import { ScreenHeader } from './ScreenHeader';

interface SharedDocumentsScreenProps {
  onBack: () => void;
}

export function SharedDocumentsScreen({ onBack }: SharedDocumentsScreenProps) {
  const { sharedDocuments, removeSharedDocumentID } = useAppState();

  return (
    <div>
      <ScreenHeader title="Shared Documents" onBack={onBack} />
      {sharedDocuments.length === 0 ? (
        <div className="flex flex-col items-center gap-3 rounded-xl border border-dashed border-white/10 px-6 py-10 text-center">
          <FileText className="h-6 w-6 text-[#555]" aria-hidden="true" />
          <p className="font-mono text-xs text-[#666]">No shared documents active</p>
        </div>
      ) : (
        <ul className="flex flex-col gap-3">
          {sharedDocuments.map((document, index) => (
            <li key={`${index}-${document.id}`} className="flex flex-col gap-3 rounded-xl border border-white/[0.08] bg-[#151515] p-4">
              <div className="flex items-start justify-between gap-3">
                <div className="flex min-w-0 flex-col gap-1">
                  <span className="truncate text-sm text-white">{document.title}</span>
                  <span className="truncate font-mono text-[10px] text-[#666]">ID: {document.id}</span>
                </div>
                <button
                  type="button"
                  aria-label={'Revoke ' + document.title}
                  onClick={() => void removeSharedDocumentID(document.id)}
                  className="flex shrink-0 items-center gap-1.5 rounded-md border border-white/10 px-2.5 py-1.5 font-mono text-[10px] tracking-widest text-[#EAEAEA] transition-colors hover:border-red-500/40 hover:bg-red-500/10 hover:text-[#ff6568]"
                >
                  <Trash2 className="h-3.5 w-3.5" aria-hidden="true" />
                  <span className="hidden md:inline">REVOKE</span>
                </button>
              </div>
              <a
                href={shareLink(document.id)}
                target="_blank"
                rel="noopener noreferrer"
                className="flex items-center gap-2 font-mono text-[10px] text-[#888] transition-colors hover:text-white"
              >
                <ExternalLink className="h-3 w-3 shrink-0" aria-hidden="true" />
                <span className="truncate">{shareLink(document.id)}</span>
              </a>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
