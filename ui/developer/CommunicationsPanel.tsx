import { MessageSquare, Send } from 'lucide-react';
import { useEffect, useRef, type KeyboardEvent } from 'react';
import { Spinner } from '../foundation/ui';
import type { ReviewMessage } from './appRecords';

interface CommunicationsPanelProps {
  appID: string;
  messages: ReviewMessage[];
  messagesLoading: boolean;
  typedText: string;
  onTypedText: (text: string) => void;
  sending: boolean;
  onSend: () => void;
}

/** The conversation with the reviewers of one app. */
export function CommunicationsPanel({ appID, messages, messagesLoading, typedText, onTypedText, sending, onSend }: CommunicationsPanelProps) {
  const endRef = useRef<HTMLDivElement>(null);

  // The newest message comes into view whenever the messages change.
  useEffect(() => {
    endRef.current?.scrollIntoView?.({ behavior: 'smooth', block: 'nearest' });
  }, [messages]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    // Enter sends; Shift with Enter keeps its line break. A key that composes text is left alone.
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      onSend();
    }
  };

  const blank = typedText.trim() === '';
  return (
    <section className="flex h-[600px] flex-col overflow-hidden rounded-2xl border border-white/10 bg-[#0f0f0f]">
      <header className="flex items-center justify-between gap-3 border-b border-white/10 px-5 py-4">
        <h3 className="flex items-center gap-2 font-display text-lg font-semibold text-white">
          <MessageSquare aria-hidden="true" className="h-5 w-5" />
          Communications
        </h3>
        <span className="truncate font-mono text-xs text-[#888]">App ID: {appID}</span>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto px-5 py-4" data-testid="message-area">
        {messagesLoading ? (
          <div className="flex h-full items-center justify-center gap-3 font-mono text-sm text-[#888]">
            <Spinner />
            Loading history...
          </div>
        ) : messages.length === 0 ? (
          <div className="flex h-full flex-col items-center justify-center gap-3 text-sm text-[#888]">
            <MessageSquare aria-hidden="true" className="h-12 w-12 text-white/10" />
            No messages yet. Start the conversation.
          </div>
        ) : (
          <ol className="flex flex-col gap-5">
            {messages.map((message, index) => (
              <li key={index} className="flex flex-col gap-1.5" data-from={message.from === 'dev' ? 'dev' : 'reviewer'}>
                <span className={`font-mono text-[10px] tracking-[0.2em] uppercase ${message.from === 'dev' ? 'text-[#888]' : 'text-white'}`}>
                  {message.from === 'dev' ? 'Developer (You)' : 'Reviewer'}
                </span>
                <p className="font-mono text-sm break-words whitespace-pre-wrap text-[#EAEAEA]">{message.message}</p>
              </li>
            ))}
          </ol>
        )}
        <div ref={endRef} />
      </div>
      <div className="flex items-end gap-3 border-t border-white/10 p-4">
        <div className="flex flex-1 flex-col gap-1.5">
          <textarea
            value={typedText}
            onChange={(event) => onTypedText(event.target.value)}
            onKeyDown={onKeyDown}
            placeholder="Type your message to the reviewer here..."
            aria-label="Message to the reviewer"
            className="h-24 w-full resize-none rounded-lg border border-white/10 bg-black p-3 font-mono text-sm text-white placeholder:text-[#555] focus:border-white/40 focus:outline-none"
          />
          <span className="hidden font-mono text-[10px] text-[#555] md:block">Press Enter to send</span>
        </div>
        <button
          type="button"
          onClick={onSend}
          disabled={sending || blank}
          aria-label="Send message"
          aria-busy={sending}
          className="flex h-11 w-11 shrink-0 items-center justify-center rounded-lg bg-white text-black transition-opacity hover:opacity-90 disabled:cursor-not-allowed disabled:opacity-40"
        >
          {sending ? <Spinner /> : <Send aria-hidden="true" className="h-4 w-4" />}
        </button>
      </div>
    </section>
  );
}
