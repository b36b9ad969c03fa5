// The wide layout's column of threads, with the back control and the "New" button.
import { memo, useRef } from 'react';
import { ArrowLeft, LoaderCircle, Plus } from 'lucide-react';
import { settings } from '../foundation/platform/settings';
import type { ThreadRecord } from './chatTypes';
import { formatChatDate } from './formatChatDate';
import { PulsingBars } from './PulsingBars';
import { historyTitle, threadPreview } from './threadPreview';
import { VIRTUAL_FROM, VirtualRows } from './VirtualRows';

interface HistoryListProps {
  threads: ThreadRecord[];
  loading: boolean;
  creating: boolean;
  onBack: () => void;
  onNew: () => void;
  onSelect: (thread: ThreadRecord) => void;
}

function HistoryEntry({ thread, onSelect }: { thread: ThreadRecord; onSelect: (thread: ThreadRecord) => void }) {
  const preview = threadPreview(thread);
  return (
    <button
      type="button"
      onClick={() => onSelect(thread)}
      className="group relative flex w-full flex-col gap-1 px-4 py-3 text-left hover:bg-white/[0.03]"
    >
      <span className="absolute inset-y-0 left-0 w-0.5 bg-white opacity-0 group-hover:opacity-100" aria-hidden />
      <span className="flex items-baseline justify-between gap-2">
        <span className="truncate font-display text-sm text-[#EAEAEA]">{historyTitle(thread)}</span>
        <span className="shrink-0 font-mono text-[10px] text-[#888]">{formatChatDate(thread.lastDateSent)}</span>
      </span>
      <span className="truncate font-inter text-xs text-[#888]">
        {preview ? (
          <>
            <span className="mr-1 font-mono text-[10px] uppercase tracking-wider">{preview.speaker}</span>
            {preview.text}
          </>
        ) : (
          'Empty Log'
        )}
      </span>
    </button>
  );
}

function HistoryListView({ threads, loading, creating, onBack, onNew, onSelect }: HistoryListProps) {
  const scrollRef = useRef<HTMLElement | null>(null);
  return (
    <aside className="flex h-full w-64 shrink-0 flex-col border-r border-white/10 bg-[#0F0F0F]">
      <button
        type="button"
        onClick={onBack}
        className="flex items-center gap-1 px-4 pt-4 font-mono text-xs text-[#888] hover:text-white"
      >
        <ArrowLeft size={12} /> Back
      </button>
      <div className="flex items-center justify-between border-b border-white/10 px-4 py-4">
        <div className="flex items-center gap-2">
          <img src={settings.pictures.ilvoLogo} alt="" className="h-5 w-5 opacity-70" />
          <span className="font-mono text-xs uppercase tracking-widest text-[#888]">History</span>
        </div>
        <button
          type="button"
          onClick={onNew}
          disabled={creating}
          className="flex items-center gap-1 rounded border border-white/15 px-2 py-1 font-mono text-xs text-white hover:bg-white/10 disabled:opacity-40"
        >
          {creating ? <LoaderCircle size={12} className="animate-spin" aria-hidden /> : <Plus size={12} aria-hidden />}
          New
        </button>
      </div>
      <nav ref={scrollRef} className="min-h-0 flex-1 overflow-y-auto py-2" aria-label="Threads">
        {loading ? (
          <div className="px-4 py-2">
            <PulsingBars opacities={[1, 0.6, 0.3]} height="h-10" />
          </div>
        ) : (
          <>
            {threads.length === 0 && <p className="px-4 py-2 font-mono text-xs text-[#888]">No active threads</p>}
            {threads.length > VIRTUAL_FROM ? (
              <VirtualRows
                items={threads}
                keyOf={(thread) => thread.ChatID}
                renderRow={(thread) => <HistoryEntry thread={thread} onSelect={onSelect} />}
                scrollRef={scrollRef}
                estimate={60}
              />
            ) : (
              threads.map((thread) => <HistoryEntry key={thread.ChatID} thread={thread} onSelect={onSelect} />)
            )}
          </>
        )}
      </nav>
    </aside>
  );
}

// The list does not change while an answer streams, so it is not drawn again then.
export const HistoryList = memo(HistoryListView);
