// The scrolling list of a conversation's messages with the end marker the view scrolls
// to, shared by both layouts. A long conversation draws only its newest messages until
// the reader scrolls up (see newestWindow.ts).
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import type { MessageRecord } from './chatTypes';
import { ConversationScrollArea } from './conversationScrollArea';
import { MessageBubble, type ChatLayout } from './MessageBubble';
import { hiddenAfterPage, hiddenAtOpen } from './newestWindow';

const SPACING: Record<ChatLayout, { area: string; list: string; endTestId: string }> = {
  wide: { area: 'px-6 py-6', list: 'gap-4', endTestId: 'pane-end' },
  narrow: { area: 'px-4 py-4', list: 'gap-3', endTestId: 'mobile-end' },
};

/** Scrolled up this close to the top, the next page of earlier messages is drawn. */
const EARLIER_FROM_PX = 300;

interface ConversationBodyProps {
  messages: MessageRecord[];
  layout: ChatLayout;
  endRef: RefObject<HTMLDivElement | null>;
  /** An answer in this conversation is still streaming. */
  busy?: boolean;
}

interface Shown {
  /** The first message of the conversation the window was made for. */
  firstID: string | undefined;
  hidden: number;
}

export function ConversationBody({ messages, layout, endRef, busy = false }: ConversationBodyProps) {
  const spacing = SPACING[layout];
  const areaRef = useRef<HTMLDivElement | null>(null);
  const firstID = messages[0]?.MessageID;
  const [shown, setShown] = useState<Shown>(() => ({ firstID, hidden: hiddenAtOpen(messages.length) }));
  // Another conversation gets a window of its own.
  const current = shown.firstID === firstID ? shown : { firstID, hidden: hiddenAtOpen(messages.length) };
  if (current !== shown) setShown(current);

  // The oldest drawn message and its place on screen before a page of earlier ones came:
  // it is put back there (unless the browser already kept it in place itself).
  const listRef = useRef<HTMLDivElement | null>(null);
  const anchor = useRef<{ element: Element; top: number } | null>(null);
  const showEarlier = useCallback(() => {
    const element = listRef.current?.firstElementChild;
    anchor.current = element ? { element, top: element.getBoundingClientRect().top } : null;
    setShown((before) => ({ ...before, hidden: hiddenAfterPage(before.hidden) }));
  }, []);
  useLayoutEffect(() => {
    const area = areaRef.current;
    const kept = anchor.current;
    anchor.current = null;
    if (area && kept) area.scrollTop += kept.element.getBoundingClientRect().top - kept.top;
  }, [current.hidden]);

  // Scrolling up near the top brings the earlier messages without a press (only upwards:
  // the scroll down to the newest message on opening passes there too).
  const hasEarlier = current.hidden > 0;
  useEffect(() => {
    const area = areaRef.current;
    if (!hasEarlier || !area) return;
    let lastTop = area.scrollTop;
    const onScroll = () => {
      const goingUp = area.scrollTop < lastTop;
      lastTop = area.scrollTop;
      if (goingUp && area.scrollTop < EARLIER_FROM_PX) showEarlier();
    };
    area.addEventListener('scroll', onScroll, { passive: true });
    return () => area.removeEventListener('scroll', onScroll);
  }, [hasEarlier, showEarlier]);

  return (
    // The scroll bar's room is kept while there is nothing to scroll as well: the bubbles'
    // width, and so their line breaks, stay the same when it appears.
    <div ref={areaRef} className={`min-h-0 flex-1 overflow-y-auto [scrollbar-gutter:stable] ${spacing.area}`}>
      {hasEarlier && (
        <button
          type="button"
          onClick={showEarlier}
          className="mb-4 w-full font-mono text-xs uppercase tracking-widest text-[#888] hover:text-white"
        >
          Show earlier messages ({current.hidden})
        </button>
      )}
      {/* A log: screen readers read new messages as they come, and a streaming answer
          (busy) only once it is whole. */}
      <div ref={listRef} role="log" aria-label="Messages" aria-busy={busy} className={`flex flex-col ${spacing.list}`}>
        <ConversationScrollArea.Provider value={areaRef}>
          {messages.slice(current.hidden).map((message) => (
            <MessageBubble key={message.MessageID} message={message} layout={layout} />
          ))}
        </ConversationScrollArea.Provider>
      </div>
      <div ref={endRef} data-testid={spacing.endTestId} />
    </div>
  );
}
