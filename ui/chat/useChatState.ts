// Placeholder until the chat is built: the frame already owns this state.
export interface ChatState {
  accountID: string;
}

export function useChatState(accountID: string): ChatState {
  return { accountID };
}
