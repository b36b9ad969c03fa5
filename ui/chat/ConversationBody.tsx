// The scrolling list of a conversation's messages with the end marker the view scrolls
// to, shared by both layouts.
import type { RefObject } from 'react';
import type { MessageRecord } from './chatTypes';
import { MessageBubble, type ChatLayout } from './MessageBubble';

const SPACING: Record<ChatLayout, { area: string; list: string; endTestId: string }> = {
  wide: { area: 'px-6 py-6', list: 'gap-4', endTestId: 'pane-end' },
  narrow: { area: 'px-4 py-4', list: 'gap-3', endTestId: 'mobile-end' },
};

interface ConversationBodyProps {
  messages: MessageRecord[];
  layout: ChatLayout;
  endRef: RefObject<HTMLDivElement | null>;
}

export function ConversationBody({ messages, layout, endRef }: ConversationBodyProps) {
  const spacing = SPACING[layout];
  return (
    // The scroll bar's room is kept while there is nothing to scroll as well: the bubbles'
    // width, and so their line breaks, stay the same when it appears.
    <div className={`min-h-0 flex-1 overflow-y-auto [scrollbar-gutter:stable] ${spacing.area}`}>
      <div className={`flex flex-col ${spacing.list}`}>
        {messages.map((message) => (
          <MessageBubble key={message.MessageID} message={message} layout={layout} />
        ))}
      </div>
      <div ref={endRef} data-testid={spacing.endTestId} />
    </div>
  );
}
