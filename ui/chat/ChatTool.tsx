import type { ToolViewProps } from '../foundation/tools/toolTypes';
import { useChat } from './ChatStateProvider';
import { ChatView } from './ChatView';

/** The "Ilvo" tab: the chat view over the frame's chat state. */
export default function ChatTool({ setActiveTab }: ToolViewProps) {
  return <ChatView chat={useChat()} setActiveTab={setActiveTab} />;
}
