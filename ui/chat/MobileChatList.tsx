// The narrow layout's list screen: the threads as cards, or the list's error.
import { memo, useRef, type RefObject } from 'react';
import { ArrowLeft, LoaderCircle, Plus } from 'lucide-react';
import type { ThreadRecord } from './chatTypes';
import { formatChatDate } from './formatChatDate';
import { PulsingBars } from './PulsingBars';
import { mobileTitle } from './threadPreview';
import { VIRTUAL_FROM, VirtualRows } from './VirtualRows';

interface MobileChatListProps {
  threads: ThreadRecord[];
  loading: boolean;
  error: string | null;
  creating: boolean;
  onBack: () => void;
  onNew: () => void;
  onSelect: (thread: ThreadRecord) => void;
}

function ThreadCard({ thread, onSelect }: { thread: ThreadRecord; onSelect: (thread: ThreadRecord) => void }) {
  return (
    <button
      type="button"
      onClick={() => onSelect(thread)}
      className="flex w-full flex-col gap-1 rounded border border-white/10 bg-[#0F0F0F] p-4 text-left hover:border-white/30"
    >
      <span className="flex items-baseline justify-between gap-2">
        <span className="truncate font-display text-base text-[#EAEAEA]">{mobileTitle(thread)}</span>
        <span className="shrink-0 font-mono text-[10px] text-[#888]">{formatChatDate(thread.lastDateSent)}</span>
      </span>
      <span className="font-inter text-xs text-[#888]">Click to view conversation logs...</span>
    </button>
  );
}

interface ThreadCardsProps extends Pick<MobileChatListProps, 'threads' | 'onSelect'> {
  scrollRef: RefObject<HTMLElement | null>;
}

function ThreadCards({ threads, onSelect, scrollRef }: ThreadCardsProps) {
  return (
    <>
      <p className="font-mono text-xs uppercase tracking-widest text-[#888]">History</p>
      {threads.length === 0 && <p className="font-mono text-xs text-[#888]">No active threads.</p>}
      {threads.length > VIRTUAL_FROM ? (
        // 12 px: the gap between cards.
        <VirtualRows
          items={threads}
          keyOf={(thread) => thread.ChatID}
          renderRow={(thread) => <ThreadCard thread={thread} onSelect={onSelect} />}
          scrollRef={scrollRef}
          estimate={78}
          gap={12}
        />
      ) : (
        threads.map((thread) => <ThreadCard key={thread.ChatID} thread={thread} onSelect={onSelect} />)
      )}
    </>
  );
}

function MobileChatListView({ threads, loading, error, creating, onBack, onNew, onSelect }: MobileChatListProps) {
  const scrollRef = useRef<HTMLDivElement | null>(null);
  let body;
  if (loading) {
    body = <PulsingBars opacities={[1, 0.7, 0.4]} height="h-16" />;
  } else if (error !== null) {
    body = <div className="rounded border border-red-500/30 bg-red-500/10 p-4 font-mono text-xs text-red-300">{error}</div>;
  } else {
    body = <ThreadCards threads={threads} onSelect={onSelect} scrollRef={scrollRef} />;
  }
  return (
    <div ref={scrollRef} className="flex h-full flex-col gap-6 overflow-y-auto p-6">
      <button type="button" onClick={onBack} className="flex items-center gap-1 self-start font-mono text-xs text-[#888] hover:text-white">
        <ArrowLeft size={12} /> Back to Dashboard
      </button>
      <div className="flex items-center justify-between">
        <div>
          <h1 className="font-display text-2xl font-semibold text-[#EAEAEA]">Ilvo Mobile</h1>
          <p className="font-mono text-xs text-[#888]">AI Assistant &amp; Memory</p>
        </div>
        <button
          type="button"
          onClick={onNew}
          disabled={creating}
          aria-label="Start a new thread"
          className="flex h-11 w-11 items-center justify-center rounded-full bg-white text-black disabled:opacity-40"
        >
          {creating ? <LoaderCircle size={18} className="animate-spin" aria-hidden /> : <Plus size={18} aria-hidden />}
        </button>
      </div>
      <div className="flex flex-col gap-3">{body}</div>
    </div>
  );
}

export const MobileChatList = memo(MobileChatListView);
