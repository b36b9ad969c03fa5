// One message of a conversation. Memoised: while an answer streams only its own bubble
// is drawn again, not the whole conversation.
import { memo } from 'react';
import type { MessageRecord } from './chatTypes';
import { ChatAnswer } from './ChatAnswer';
import { GrowingText } from './GrowingText';
import { LongAnswer } from './LongAnswer';
import { isLongAnswer } from './longBlock';

export type ChatLayout = 'wide' | 'narrow';

interface MessageBubbleProps {
  message: MessageRecord;
  layout: ChatLayout;
}

function MessageBubbleView({ message, layout }: MessageBubbleProps) {
  const side = message.userSent ? 'justify-end' : 'justify-start';
  const width = layout === 'wide' ? 'max-w-[70%]' : 'max-w-[85%]';

  if (message.ContentType === 'Image') {
    const frame = layout === 'wide' ? 'rounded-lg' : 'rounded-lg border border-white/10';
    return (
      <div className={`flex ${side}`} data-message-id={message.MessageID}>
        <img src={`data:image/png;base64,${message.MessageContent}`} alt="Image" className={`${width} ${frame}`} />
      </div>
    );
  }

  const bubble = 'break-words px-4 py-3 font-inter text-sm font-light leading-relaxed';
  if (!message.userSent) {
    // The assistant's answers are Markdown: the renderer lays out their line breaks. A long
    // one is drawn in pieces, only near the screen.
    const Answer = isLongAnswer(message.MessageContent) ? LongAnswer : ChatAnswer;
    return (
      <div className={`flex ${side}`} data-message-id={message.MessageID}>
        <Answer
          text={message.MessageContent}
          className={`${width} min-w-0 bg-[#0F0F0F] border-l-2 border-white text-[#EAEAEA] ${bubble}`}
          testId="answer-bubble"
        />
      </div>
    );
  }

  // The user's own text stays plain. Wide windows keep line breaks and runs of spaces;
  // narrow ones let them collapse.
  const colours = 'bg-[#262626] border border-white/15 text-white';
  const whiteSpace = layout === 'wide' ? 'whitespace-pre-wrap' : 'whitespace-normal';
  return (
    <div className={`flex ${side}`} data-message-id={message.MessageID}>
      <GrowingText
        text={message.MessageContent}
        className={`${width} ${colours} ${whiteSpace} ${bubble}`}
        testId="user-bubble"
      />
    </div>
  );
}

export const MessageBubble = memo(MessageBubbleView);
