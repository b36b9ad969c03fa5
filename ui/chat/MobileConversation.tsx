// The narrow layout's conversation screen.
import type { RefObject } from 'react';
import { ArrowLeft } from 'lucide-react';
import { isSendable, type MessageRecord } from './chatTypes';
import { MessageBubble } from './MessageBubble';
import { sendOnEnter } from './sendOnEnter';

interface MobileConversationProps {
  title: string;
  messages: MessageRecord[];
  input: string;
  onInput: (input: string) => void;
  onSend: () => void;
  onClose: () => void;
  endRef: RefObject<HTMLDivElement | null>;
}

export function MobileConversation({ title, messages, input, onInput, onSend, onClose, endRef }: MobileConversationProps) {
  return (
    <section className="flex h-full flex-col" aria-label="Conversation">
      <header className="flex items-center gap-3 border-b border-white/10 px-4 py-3">
        <button
          type="button"
          onClick={onClose}
          aria-label="Back to threads"
          className="flex h-9 w-9 shrink-0 items-center justify-center border border-white/15 text-white hover:bg-white/10"
        >
          <ArrowLeft size={16} aria-hidden />
        </button>
        <div className="min-w-0">
          <p className="font-mono text-[10px] uppercase tracking-widest text-[#888]">Target</p>
          <h2 className="truncate font-display text-sm text-[#EAEAEA]">{title}</h2>
        </div>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto px-4 py-4">
        <div className="flex flex-col gap-3">
          {messages.map((message) => (
            <MessageBubble key={message.MessageID} message={message} layout="narrow" />
          ))}
        </div>
        <div ref={endRef} data-testid="mobile-end" />
      </div>
      <div className="flex gap-2 border-t border-white/10 px-4 py-3">
        <input
          type="text"
          value={input}
          onChange={(event) => onInput(event.target.value)}
          onKeyDown={(event) => sendOnEnter(event, onSend)}
          placeholder="Enter prompt..."
          className="min-w-0 flex-1 rounded border border-white/10 bg-[#0F0F0F] px-3 py-2 font-inter text-sm text-[#EAEAEA] placeholder:text-[#888] focus:border-white/30 focus:outline-none"
        />
        <button
          type="button"
          onClick={onSend}
          disabled={!isSendable(input)}
          className="rounded bg-white px-4 py-2 font-mono text-xs font-medium text-black disabled:opacity-30"
        >
          Send
        </button>
      </div>
    </section>
  );
}
