import type { ChatState } from './useChatState';

export interface ChatViewProps {
  chat: ChatState;
  setActiveTab: (tab: string) => void;
}

export function ChatView({ setActiveTab }: ChatViewProps) {
  return (
    <section>
      <button type="button" onClick={() => setActiveTab('Home')}>
        Back to Dashboard
      </button>
    </section>
  );
}
