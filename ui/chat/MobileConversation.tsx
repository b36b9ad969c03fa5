// The narrow layout's conversation screen.
import type { RefObject } from 'react';
import { ArrowLeft } from 'lucide-react';
import type { MessageRecord } from './chatTypes';
import { ConversationBody } from './ConversationBody';
import { InputLine } from './InputLine';

interface MobileConversationProps {
  title: string;
  messages: MessageRecord[];
  input: string;
  onInput: (input: string) => void;
  onSend: () => void;
  onClose: () => void;
  endRef: RefObject<HTMLDivElement | null>;
  /** An answer in the open thread is still streaming. */
  busy: boolean;
}

export function MobileConversation({ title, messages, input, onInput, onSend, onClose, endRef, busy }: MobileConversationProps) {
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
      <ConversationBody messages={messages} layout="narrow" endRef={endRef} busy={busy} />
      <InputLine input={input} onInput={onInput} onSend={onSend} layout="narrow" />
    </section>
  );
}
