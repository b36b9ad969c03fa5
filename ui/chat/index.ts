// The assistant chat. The frame wraps its views in ChatStateProvider so a conversation
// survives a change of tab; ChatTool is the "Ilvo" view. It comes with the frame rather
// than on first entry: its state lives there already and its view is small.
export { ChatStateProvider, useChat } from './ChatStateProvider';
export type { ChatState } from './useChatState';
export { default as ChatTool } from './ChatTool';
