// The line the user types into, with its send button; Enter sends too. Shared by both
// layouts, which differ only in looks: an arrow icon inside the field on wide windows,
// a "Send" button beside it on narrow ones.
import { Send } from 'lucide-react';
import { isSendable } from './chatTypes';
import type { ChatLayout } from './MessageBubble';
import { sendOnEnter } from './sendOnEnter';

interface InputLineProps {
  input: string;
  onInput: (input: string) => void;
  onSend: () => void;
  layout: ChatLayout;
}

const FIELD = 'rounded border border-white/10 bg-[#0F0F0F] font-inter text-sm text-[#EAEAEA] placeholder:text-[#888] focus:border-white/30 focus:outline-none';

/** What the field shows while empty; its accessible name says the same words, so it stays named once text is typed. */
const PROMPT = { wide: 'Input command or query', narrow: 'Enter prompt' } as const;

export function InputLine({ input, onInput, onSend, layout }: InputLineProps) {
  const wide = layout === 'wide';
  const field = (
    <input
      type="text"
      value={input}
      onChange={(event) => onInput(event.target.value)}
      onKeyDown={(event) => sendOnEnter(event, onSend)}
      aria-label={PROMPT[layout]}
      placeholder={`${PROMPT[layout]}...`}
      className={wide ? `w-full py-3 pl-4 pr-12 ${FIELD}` : `min-w-0 flex-1 px-3 py-2 ${FIELD}`}
    />
  );
  if (wide) {
    return (
      <div className="border-t border-white/10 px-6 py-4">
        <div className="relative">
          {field}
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
    );
  }
  return (
    <div className="flex gap-2 border-t border-white/10 px-4 py-3">
      {field}
      <button
        type="button"
        onClick={onSend}
        disabled={!isSendable(input)}
        className="rounded bg-white px-4 py-2 font-mono text-xs font-medium text-black disabled:opacity-30"
      >
        Send
      </button>
    </div>
  );
}
