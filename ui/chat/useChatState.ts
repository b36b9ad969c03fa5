// The assistant chat's state and operations. The dashboard frame calls this hook, so the
// threads, the open conversation and the typed input outlive the chat view itself.
import { useCallback, useReducer, useRef, useState, type RefObject } from 'react';
import { logError, showMessage } from '../foundation/notify';
import { readAnswerBody } from './answerBody';
import { oncePerFrame } from './oncePerFrame';
import { chatReducer, initialChatData, type ChatAction, type ChatData, type Exchange } from './chatReducer';
import { fetchThreadList, postMessage, requestNewThread } from './chatRequests';
import { CLIENT_CONTENT_TYPE, isSendable, type ThreadRecord } from './chatTypes';

export const START_REFUSED = 'Failed to start a new chat.';
export const START_FAILED = 'Connection error occurred.';
export const SEND_FAILED = 'Transmission failed.';
export const NEW_THREAD_TITLE = 'New Chat';
/** How long after a thread is opened its newest message is scrolled to again. */
export const SELECT_SCROLL_DELAY_MS = 100;

export interface ChatState extends ChatData {
  accountID: string;
  /** Loads the thread list unless a load is already on its way. */
  loadThreads: () => void;
  startThread: () => void;
  selectThread: (thread: ThreadRecord) => void;
  /** Leaves the open conversation (the narrow layout's back button). */
  closeConversation: () => void;
  setInput: (input: string) => void;
  /** Sends the input text, if it is not blank. */
  send: () => void;
  /** Scrolls each layout's end marker into view. */
  scrollToNewest: () => void;
  paneEndRef: RefObject<HTMLDivElement | null>;
  mobileEndRef: RefObject<HTMLDivElement | null>;
}

/**
 * True when the end marker is more than two screens below the view: the scroll then jumps
 * there (gliding through a long answer only draws what flies past).
 */
function isFarBelow(marker: HTMLElement): boolean {
  const area = marker.parentElement;
  if (!area) return false;
  return marker.getBoundingClientRect().bottom - area.getBoundingClientRect().bottom > 2 * area.clientHeight;
}

function nowIso(): string {
  return new Date().toISOString();
}

/**
 * Sends one message and follows its answer until the stream ends or fails. The answer is
 * handed on at most once per frame: chunks often come faster than frames, and each
 * hand-over makes the page read the whole answer again.
 */
async function runExchange(accountID: string, exchange: Exchange, dispatch: (action: ChatAction) => void) {
  const answerAs = (text: string) => ({ ...exchange, answer: { ...exchange.answer, MessageContent: text } });
  let latest: string | null = null;
  let ended = false;
  const showLatest = oncePerFrame(() => {
    if (!ended && latest !== null) dispatch({ type: 'answerGrew', exchange: answerAs(latest) });
  });
  dispatch({ type: 'answerStarted', chatID: exchange.chatID });
  try {
    const response = await postMessage(accountID, exchange.chatID, exchange.question.MessageContent, nowIso());
    const answer = await readAnswerBody(response, (text) => {
      latest = text;
      showLatest();
    });
    ended = true;
    dispatch({ type: 'answerEnded', exchange: answerAs(answer) });
  } catch {
    // What has come stays shown; the thread record is left as it was.
    ended = true;
    if (latest !== null) dispatch({ type: 'answerGrew', exchange: answerAs(latest) });
    dispatch({ type: 'answerFailed', chatID: exchange.chatID, message: SEND_FAILED });
    showMessage(SEND_FAILED);
  }
}

export function useChatState(accountID: string): ChatState {
  const [data, dispatch] = useReducer(chatReducer, initialChatData);
  const paneEndRef = useRef<HTMLDivElement | null>(null);
  const mobileEndRef = useRef<HTMLDivElement | null>(null);
  // Refs, not state: a second press in the same tick must already see the first one.
  const creatingRef = useRef(false);
  const loadingThreadsRef = useRef(false);

  // While an answer streams, at most once per frame (see oncePerFrame). The scroll itself
  // waits for the frame: a view that is drawn again right after this one (a long answer
  // sizing its pieces for its measured width) has its final height by then.
  const [scrollToNewest] = useState(() => {
    const follow = () => {
      for (const marker of [paneEndRef.current, mobileEndRef.current]) {
        if (marker) marker.scrollIntoView({ behavior: isFarBelow(marker) ? 'auto' : 'smooth', block: 'end' });
      }
    };
    return oncePerFrame(() => (typeof requestAnimationFrame === 'function' ? requestAnimationFrame(follow) : follow()));
  });

  const loadThreads = useCallback(() => {
    if (loadingThreadsRef.current || accountID === '') return;
    loadingThreadsRef.current = true;
    dispatch({ type: 'threadsLoading' });
    void fetchThreadList(accountID).then((outcome) => {
      loadingThreadsRef.current = false;
      if (outcome.ok) dispatch({ type: 'threadsLoaded', threads: outcome.threads });
      else dispatch({ type: 'threadsFailed', error: outcome.error });
    });
  }, [accountID]);

  const startThread = useCallback(() => {
    if (creatingRef.current) return;
    creatingRef.current = true;
    dispatch({ type: 'creatingChanged', creating: true });
    void (async () => {
      try {
        const outcome = await requestNewThread(accountID);
        if (outcome.ok) {
          const thread = { ChatID: outcome.chatID, ChatTitle: NEW_THREAD_TITLE, lastDateSent: nowIso(), Chats: [] };
          dispatch({ type: 'threadStarted', thread });
        } else {
          showMessage(START_REFUSED);
        }
      } catch (error) {
        logError(error);
        showMessage(START_FAILED);
      } finally {
        creatingRef.current = false;
        dispatch({ type: 'creatingChanged', creating: false });
      }
    })();
  }, [accountID]);

  const selectThread = useCallback(
    (thread: ThreadRecord) => {
      dispatch({ type: 'threadSelected', thread });
      // The conversation is drawn by then, so its end marker is where it belongs.
      window.setTimeout(scrollToNewest, SELECT_SCROLL_DELAY_MS);
    },
    [scrollToNewest],
  );

  const closeConversation = useCallback(() => dispatch({ type: 'conversationClosed' }), []);
  const setInput = useCallback((input: string) => dispatch({ type: 'inputChanged', input }), []);

  const { input, selectedChatID } = data;
  const send = useCallback(() => {
    if (!isSendable(input)) return;
    const exchange: Exchange = {
      chatID: selectedChatID,
      question: { MessageID: crypto.randomUUID(), ContentType: CLIENT_CONTENT_TYPE, MessageContent: input, userSent: true },
      answer: { MessageID: crypto.randomUUID(), ContentType: CLIENT_CONTENT_TYPE, MessageContent: '', userSent: false },
    };
    dispatch({ type: 'questionSent', chatID: exchange.chatID, question: exchange.question });
    void runExchange(accountID, exchange, dispatch);
  }, [accountID, input, selectedChatID]);

  return {
    ...data,
    accountID,
    loadThreads,
    startThread,
    selectThread,
    closeConversation,
    setInput,
    send,
    scrollToNewest,
    paneEndRef,
    mobileEndRef,
  };
}
