import { FileText, Share2 } from 'lucide-react';
import { cardDateText } from './cardDate';
import type { DocumentRecord } from './documentRecord';

interface DocumentCardProps {
  record: DocumentRecord;
  onOpen: (record: DocumentRecord) => void;
  onShare: (record: DocumentRecord) => void;
}

/**
 * One document of the library; a click anywhere but the share button opens it. The opening
 * control is the title's button, stretched over the card, so the card holds two separate
 * controls side by side rather than a control inside a control.
 */
export function DocumentCard({ record, onOpen, onShare }: DocumentCardProps) {
  return (
    <div className="group relative flex flex-col gap-6 rounded-2xl border border-white/10 bg-[#0f0f0f] p-5 transition-colors focus-within:border-white/25 hover:border-white/25">
      <div className="flex items-start justify-between">
        <span className="flex h-10 w-10 items-center justify-center rounded-lg bg-white/5">
          <FileText className="h-5 w-5 text-[#cfcfcf]" aria-hidden="true" />
        </span>
        <button
          type="button"
          title="Share Document"
          aria-label="Share Document"
          onClick={() => onShare(record)}
          className="relative z-10 rounded-md p-1.5 text-[#888] transition-colors hover:bg-white/10 hover:text-white"
        >
          <Share2 className="h-4 w-4" aria-hidden="true" />
        </button>
      </div>
      <div className="min-w-0">
        <button
          type="button"
          data-testid="document-open"
          aria-label={record.Name}
          onClick={() => onOpen(record)}
          className="block w-full cursor-pointer truncate text-left font-display text-lg font-semibold text-white after:absolute after:inset-0 after:rounded-2xl after:content-['']"
        >
          {record.Name}
        </button>
        <p className="mt-1 font-mono text-xs text-[#888]">{cardDateText(record.Created)}</p>
      </div>
    </div>
  );
}
