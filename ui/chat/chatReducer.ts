// The chat state held by the dashboard frame and every change made to it, as one pure
// reducer. Answers stream in asynchronously and several may be in flight at once, so each
// change is applied to the state as it stands when the change arrives, never to a copy
// taken when a send began.
import type { MessageRecord, ThreadRecord } from './chatTypes';

export interface ChatData {
  /** In the order received, with threads started in this session in front. */
  threads: ThreadRecord[];
  threadsLoading: boolean;
  /** Set by a failed thread-list load and kept for the frame's life. */
  threadsError: string | null;
  /** "" when no thread is open. */
  selectedChatID: string;
  selectedTitle: string;
  /** The open conversation as shown. */
  messages: MessageRecord[];
  input: string;
  /** A new thread is being started. */
  creating: boolean;
  /** The thread of each answer still streaming (a thread twice for two answers). */
  streamingChats: string[];
  /** The last thing the chat's status region said; `count` tells two equal texts apart. */
  announcement: Announcement | null;
}

export interface Announcement {
  text: string;
  count: number;
}

export const ANSWER_COMPLETE = 'Answer complete';

export const initialChatData: ChatData = {
  threads: [],
  threadsLoading: false,
  threadsError: null,
  selectedChatID: '',
  selectedTitle: '',
  messages: [],
  input: '',
  creating: false,
  streamingChats: [],
  announcement: null,
};

/** A message sent in a thread and the answer it is getting. */
export interface Exchange {
  chatID: string;
  question: MessageRecord;
  answer: MessageRecord;
}

export type ChatAction =
  | { type: 'threadsLoading' }
  | { type: 'threadsLoaded'; threads: ThreadRecord[] }
  | { type: 'threadsFailed'; error: string }
  | { type: 'creatingChanged'; creating: boolean }
  | { type: 'threadStarted'; thread: ThreadRecord }
  | { type: 'threadSelected'; thread: ThreadRecord }
  | { type: 'conversationClosed' }
  | { type: 'inputChanged'; input: string }
  | { type: 'questionSent'; chatID: string; question: MessageRecord }
  | { type: 'answerStarted'; chatID: string }
  | { type: 'answerGrew'; exchange: Exchange }
  | { type: 'answerEnded'; exchange: Exchange }
  | { type: 'answerFailed'; chatID: string; message: string };

/**
 * The messages with the exchange's answer in its current state: replaced where it is
 * already shown, else put right after its question. When the question is missing too (the
 * thread was left and opened again while the answer streamed) both are added at the end.
 */
export function withAnswer(messages: MessageRecord[], exchange: Exchange): MessageRecord[] {
  const { question, answer } = exchange;
  const answerAt = messages.findIndex((message) => message.MessageID === answer.MessageID);
  if (answerAt !== -1) {
    // A chunk that added nothing leaves the list as it is, so nothing is drawn again.
    if (messages[answerAt].MessageContent === answer.MessageContent) return messages;
    return messages.map((message, index) => (index === answerAt ? answer : message));
  }
  const questionAt = messages.findIndex((message) => message.MessageID === question.MessageID);
  if (questionAt === -1) return [...messages, question, answer];
  return [...messages.slice(0, questionAt + 1), answer, ...messages.slice(questionAt + 1)];
}

/** The threads still streaming, less one answer of `chatID`. */
function withoutOneStream(streamingChats: string[], chatID: string): string[] {
  const at = streamingChats.indexOf(chatID);
  return at === -1 ? streamingChats : [...streamingChats.slice(0, at), ...streamingChats.slice(at + 1)];
}

function announced(state: ChatData, text: string): Announcement {
  return { text, count: (state.announcement?.count ?? 0) + 1 };
}

export function chatReducer(state: ChatData, action: ChatAction): ChatData {
  switch (action.type) {
    case 'threadsLoading':
      return { ...state, threadsLoading: true };
    case 'threadsLoaded': {
      // A thread started while the list was on its way is kept in front.
      const received = new Set(action.threads.map((thread) => thread.ChatID));
      const startedMeanwhile = state.threads.filter((thread) => !received.has(thread.ChatID));
      return { ...state, threads: [...startedMeanwhile, ...action.threads], threadsLoading: false };
    }
    case 'threadsFailed':
      return { ...state, threadsError: action.error, threadsLoading: false };
    case 'creatingChanged':
      return { ...state, creating: action.creating };
    case 'threadStarted':
      return {
        ...state,
        threads: [action.thread, ...state.threads],
        selectedChatID: action.thread.ChatID,
        selectedTitle: action.thread.ChatTitle,
        messages: [],
        input: '',
      };
    case 'threadSelected':
      return {
        ...state,
        selectedChatID: action.thread.ChatID,
        selectedTitle: action.thread.ChatTitle,
        messages: action.thread.Chats,
      };
    case 'conversationClosed':
      return { ...state, selectedChatID: '', selectedTitle: '', messages: [] };
    case 'inputChanged':
      return { ...state, input: action.input };
    case 'questionSent':
      return {
        ...state,
        input: '',
        messages: state.selectedChatID === action.chatID ? [...state.messages, action.question] : state.messages,
      };
    case 'answerStarted':
      return { ...state, streamingChats: [...state.streamingChats, action.chatID] };
    case 'answerFailed':
      return {
        ...state,
        streamingChats: withoutOneStream(state.streamingChats, action.chatID),
        announcement: announced(state, action.message),
      };
    case 'answerGrew': {
      // An answer only shows in its own thread, never in one opened since.
      if (state.selectedChatID !== action.exchange.chatID) return state;
      const messages = withAnswer(state.messages, action.exchange);
      return messages === state.messages ? state : { ...state, messages };
    }
    case 'answerEnded': {
      const { exchange } = action;
      const isOpen = state.selectedChatID === exchange.chatID;
      const messages = isOpen ? withAnswer(state.messages, exchange) : state.messages;
      // The thread the message was sent in gets the conversation as it stands now: the
      // shown one while it is open, else its stored messages with this exchange added.
      const threads = state.threads.map((thread) =>
        thread.ChatID === exchange.chatID
          ? { ...thread, Chats: isOpen ? messages : withAnswer(thread.Chats, exchange) }
          : thread,
      );
      return {
        ...state,
        messages,
        threads,
        streamingChats: withoutOneStream(state.streamingChats, exchange.chatID),
        announcement: announced(state, ANSWER_COMPLETE),
      };
    }
  }
}
