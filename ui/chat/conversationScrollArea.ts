// The conversation's scroll area, for what is drawn only near its visible part (a long
// answer's pieces). Null outside a conversation.
import { createContext, type RefObject } from 'react';

export const ConversationScrollArea = createContext<RefObject<HTMLElement | null> | null>(null);
