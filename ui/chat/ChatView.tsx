// The "Ilvo" tab: the history list beside the chat pane on wide windows, the list and
// conversation screens on narrow ones. All state comes from the frame's useChatState.
import { useCallback, useEffect } from 'react';
import { ChatPane } from './ChatPane';
import { ChatStatus } from './ChatStatus';
import { HistoryList } from './HistoryList';
import { MobileChatList } from './MobileChatList';
import { MobileConversation } from './MobileConversation';
import type { ChatState } from './useChatState';
import { useWideWindow } from '../foundation/ui';

export interface ChatViewProps {
  chat: ChatState;
  setActiveTab: (tab: string) => void;
}

export function ChatView({ chat, setActiveTab }: ChatViewProps) {
  const wide = useWideWindow();
  const { loadThreads, scrollToNewest, messages } = chat;
  const goHome = useCallback(() => setActiveTab('Home'), [setActiveTab]);

  // This view exists only while the tab is active: coming to the tab with no threads
  // yet (or with a new account identifier) loads them.
  const needsThreads = chat.threads.length === 0 && chat.accountID !== '';
  useEffect(() => {
    if (needsThreads) loadThreads();
  }, [needsThreads, chat.accountID, loadThreads]);

  // Follow the newest message: on coming to the tab and whenever the conversation changes,
  // every chunk of a streaming answer included.
  useEffect(() => {
    scrollToNewest();
  }, [messages, scrollToNewest]);

  const threadOpen = chat.selectedChatID !== '';
  const busy = threadOpen && chat.streamingChats.includes(chat.selectedChatID);
  // Outside the conversation: says once that an answer is complete or failed, never its chunks.
  const status = <ChatStatus announcement={chat.announcement} />;

  if (wide) {
    return (
      <div className="flex h-full min-h-0 w-full overflow-hidden bg-[#050505] text-[#EAEAEA]">
        <HistoryList
          threads={chat.threads}
          loading={chat.threadsLoading}
          creating={chat.creating}
          onBack={goHome}
          onNew={chat.startThread}
          onSelect={chat.selectThread}
        />
        <ChatPane
          title={chat.selectedTitle}
          messages={messages}
          showConversation={threadOpen || chat.threadsLoading}
          input={chat.input}
          onInput={chat.setInput}
          onSend={chat.send}
          endRef={chat.paneEndRef}
          busy={busy}
        />
        {status}
      </div>
    );
  }

  return (
    <div className="h-full min-h-0 w-full overflow-hidden bg-[#050505] text-[#EAEAEA]">
      {threadOpen && !chat.threadsLoading ? (
        <MobileConversation
          title={chat.selectedTitle}
          messages={messages}
          input={chat.input}
          onInput={chat.setInput}
          onSend={chat.send}
          onClose={chat.closeConversation}
          endRef={chat.mobileEndRef}
          busy={busy}
        />
      ) : (
        <MobileChatList
          threads={chat.threads}
          loading={chat.threadsLoading}
          error={chat.threadsError}
          creating={chat.creating}
          onBack={goHome}
          onNew={chat.startThread}
          onSelect={chat.selectThread}
        />
      )}
      {status}
    </div>
  );
}
