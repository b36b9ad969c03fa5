import { memo } from 'react';
import type { DocumentRecord } from './documentRecord';
import { DocumentCard } from './DocumentCard';

interface DocumentGridProps {
  documents: readonly DocumentRecord[];
  onOpen: (record: DocumentRecord) => void;
  onShare: (record: DocumentRecord) => void;
}

/** The library's cards: one column, two from 640 px, three from 1024 px, four from 1280 px. */
export const DocumentGrid = memo(function DocumentGrid({ documents, onOpen, onShare }: DocumentGridProps) {
  if (documents.length === 0) {
    return (
      <div className="rounded-2xl border border-dashed border-white/15 p-12 text-center font-mono text-sm text-[#888]">No documents found. Click + to create one.</div>
    );
  }
  const keys = cardKeys(documents);
  return (
    <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4" data-testid="document-grid">
      {documents.map((record, index) => (
        <DocumentCard key={keys[index]} record={record} onOpen={onOpen} onShare={onShare} />
      ))}
    </div>
  );
});

/**
 * Keys that survive a card put in front: name and date, plus a count among equal ones
 * (names need not be unique).
 */
function cardKeys(documents: readonly DocumentRecord[]): string[] {
  const seen = new Map<string, number>();
  return documents.map((record) => {
    const base = `${record.Name}\u0000${record.Created ?? ''}`;
    const count = seen.get(base) ?? 0;
    seen.set(base, count + 1);
    return `${base}\u0000${count}`;
  });
}
