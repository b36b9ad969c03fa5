// The wide layout's conversation: the selected thread's messages and the input line, or
// a placeholder while no thread is selected.
import type { RefObject } from 'react';
import { settings } from '../foundation/platform';
import type { MessageRecord } from './chatTypes';
import { ConversationBody } from './ConversationBody';
import { InputLine } from './InputLine';

interface ChatPaneProps {
  title: string;
  messages: MessageRecord[];
  /** False shows the placeholder. */
  showConversation: boolean;
  input: string;
  onInput: (input: string) => void;
  onSend: () => void;
  endRef: RefObject<HTMLDivElement | null>;
  /** An answer in the open thread is still streaming. */
  busy: boolean;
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

export function ChatPane({ title, messages, showConversation, input, onInput, onSend, endRef, busy }: ChatPaneProps) {
  if (!showConversation) return <WaitingForSelection />;
  return (
    <section className="flex h-full min-w-0 flex-1 flex-col" aria-label="Conversation">
      <header className="border-b border-white/10 px-6 py-4">
        <h2 className="truncate font-mono text-sm uppercase tracking-widest text-[#EAEAEA]">{title}</h2>
      </header>
      <ConversationBody messages={messages} layout="wide" endRef={endRef} busy={busy} />
      <InputLine input={input} onInput={onInput} onSend={onSend} layout="wide" />
    </section>
  );
}
