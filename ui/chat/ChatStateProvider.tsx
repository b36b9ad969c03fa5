// The chat state lives in the dashboard frame, which wraps its views in this provider,
// so threads and the open conversation survive a change of tab; the chat view reads it.
import { createContext, useContext, type ReactNode } from 'react';
import { useChatState, type ChatState } from './useChatState';

const ChatStateContext = createContext<ChatState | null>(null);

export function ChatStateProvider({ accountID, children }: { accountID: string; children: ReactNode }) {
  const chat = useChatState(accountID);
  return <ChatStateContext.Provider value={chat}>{children}</ChatStateContext.Provider>;
}

export function useChat(): ChatState {
  const chat = useContext(ChatStateContext);
  if (!chat) throw new Error('useChat must be used inside ChatStateProvider');
  return chat;
}
