// The assistant chat: the frame holds the chat state (useChatState) so a conversation
// survives a change of tab, and ChatView draws it.
export { useChatState, type ChatState } from './useChatState';
export { ChatView } from './ChatView';
