// The assistant chat. The frame wraps its views in ChatStateProvider so a conversation
// survives a change of tab; ChatTool, the "Ilvo" view, is fetched on first entry.
import { lazy } from 'react';

export { ChatStateProvider, useChat } from './ChatStateProvider';
export type { ChatState } from './useChatState';

export const ChatTool = lazy(() => import('./ChatTool'));
