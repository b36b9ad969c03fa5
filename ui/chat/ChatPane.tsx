// The wide layout's conversation: the selected thread's messages and the input line, or
// a placeholder while no thread is selected.
import type { RefObject } from 'react';
import { Send } from 'lucide-react';
import { settings } from '../foundation/platform/settings';
import { isSendable, type MessageRecord } from './chatTypes';
import { MessageBubble } from './MessageBubble';
import { sendOnEnter } from './sendOnEnter';

interface ChatPaneProps {
  title: string;
  messages: MessageRecord[];
  /** False shows the placeholder. */
  showConversation: boolean;
  input: string;
  onInput: (input: string) => void;
  onSend: () => void;
  endRef: RefObject<HTMLDivElement | null>;
}

/** 1 px lines every 50 px, the backdrop of the empty pane. */
const GRID_BACKGROUND = {
  backgroundImage:
    'linear-gradient(to right, #ffffff08 1px, transparent 1px), linear-gradient(to bottom, #ffffff08 1px, transparent 1px)',
  backgroundSize: '50px 50px',
};

function WaitingForSelection() {
  return (
    <div className="relative flex h-full flex-1 flex-col items-center justify-center gap-4">
      <div className="absolute inset-0 opacity-20" style={GRID_BACKGROUND} aria-hidden />
      <img src={settings.pictures.ilvoLogo} alt="" className="relative h-16 w-16 opacity-20 grayscale" />
      <p className="relative font-mono text-xs uppercase tracking-widest text-[#888]">[Waiting for selection]</p>
    </div>
  );
}

export function ChatPane({ title, messages, showConversation, input, onInput, onSend, endRef }: ChatPaneProps) {
  if (!showConversation) return <WaitingForSelection />;
  return (
    <section className="flex h-full min-w-0 flex-1 flex-col" aria-label="Conversation">
      <header className="border-b border-white/10 px-6 py-4">
        <h2 className="truncate font-mono text-sm uppercase tracking-widest text-[#EAEAEA]">{title}</h2>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto px-6 py-6">
        <div className="flex flex-col gap-4">
          {messages.map((message) => (
            <MessageBubble key={message.MessageID} message={message} layout="wide" />
          ))}
        </div>
        <div ref={endRef} data-testid="pane-end" />
      </div>
      <div className="border-t border-white/10 px-6 py-4">
        <div className="relative">
          <input
            type="text"
            value={input}
            onChange={(event) => onInput(event.target.value)}
            onKeyDown={(event) => sendOnEnter(event, onSend)}
            placeholder="Input command or query..."
            className="w-full rounded border border-white/10 bg-[#0F0F0F] py-3 pl-4 pr-12 font-inter text-sm text-[#EAEAEA] placeholder:text-[#888] focus:border-white/30 focus:outline-none"
          />
          <button
            type="button"
            onClick={onSend}
            disabled={!isSendable(input)}
            aria-label="Send"
            className="absolute right-2 top-1/2 -translate-y-1/2 rounded p-2 text-white hover:bg-white/10 disabled:opacity-30"
          >
            <Send size={16} aria-hidden />
          </button>
        </div>
      </div>
    </section>
  );
}
