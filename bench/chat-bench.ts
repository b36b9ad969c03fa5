// Cost of one chunk of a streamed chat answer: reading it, applying it to the chat state
// and drawing the conversation again, with 200 messages shown and a 20 KB answer growing.
// Goal: well under one frame (16 ms) per chunk.
//
// Run from the repository root:
//   JITI_JSX=1 npx jiti bench/chat-bench.ts
//
// jiti (already installed with the build tools) compiles the TypeScript and JSX on the fly.
// React runs in its production build inside jsdom, so "draw" means rendering and
// committing to the DOM; layout and paint are the browser's and are not measured here.
import { JSDOM } from 'jsdom';
import { settingDefaults } from '../settings.config';

const MESSAGES = 200;
const ANSWER_BYTES = 20 * 1024;
const CHUNKS = 100;
const FRAME_MS = 16;

function setUpDom() {
  process.env.NODE_ENV = 'production';
  const dom = new JSDOM('<!doctype html><html><body><div id="root"></div></body></html>', { pretendToBeVisual: true, url: 'http://localhost/' });
  const globals = globalThis as Record<string, unknown>;
  for (const key of Object.getOwnPropertyNames(dom.window)) {
    if (!(key in globals)) globals[key] = (dom.window as unknown as Record<string, unknown>)[key];
  }
  globals.window = dom.window;
  globals.document = dom.window.document;
  globals.__ZANDEL_SETTINGS__ = settingDefaults;
  return dom;
}

function summary(samples: number[]) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1] };
}

const ms = (value: number) => `${value.toFixed(3)} ms`;

async function main() {
  setUpDom();
  // Loaded after the DOM exists and NODE_ENV is set, so React picks its production build.
  const React = await import('react');
  (globalThis as Record<string, unknown>).React = React;
  const { createRoot } = await import('react-dom/client');
  const { flushSync } = await import('react-dom');
  const { AnswerStreamReader } = await import('../ui/chat/answerStream');
  const { chatReducer } = await import('../ui/chat/chatReducer');
  const { ChatPane } = await import('../ui/chat/ChatPane');
  const { MobileConversation } = await import('../ui/chat/MobileConversation');
  type ChatData = import('../ui/chat/chatReducer').ChatData;
  type ChatAction = import('../ui/chat/chatReducer').ChatAction;
  type Exchange = import('../ui/chat/chatReducer').Exchange;

  const words = 'the quick brown fox jumps over the lazy dog and keeps running ';
  const messages = Array.from({ length: MESSAGES }, (_, index) => ({
    MessageID: `m-${index}`,
    ContentType: 'String',
    MessageContent: words.repeat(4 + (index % 6)),
    userSent: index % 2 === 0,
  }));
  const exchange: Exchange = {
    chatID: 'bench',
    question: { MessageID: 'q', ContentType: 'string', MessageContent: 'Tell me a long story', userSent: true },
    answer: { MessageID: 'a', ContentType: 'string', MessageContent: '', userSent: false },
  };
  const start: ChatData = {
    threads: [],
    threadsLoading: false,
    threadsError: null,
    selectedChatID: 'bench',
    selectedTitle: 'Bench',
    messages: [...messages, exchange.question],
    input: '',
    creating: false,
  };

  const encoder = new TextEncoder();
  // A chunk of about 64 bytes: two data lines.
  const chunk = encoder.encode('data: streaming pieces\ndata: of the answer keep coming in\n');

  for (const layout of ['wide', 'narrow'] as const) {
    let dispatch: (action: ChatAction) => void = () => {};
    const endRef = { current: null };
    function BenchChat() {
      const [state, send] = React.useReducer(chatReducer, start);
      dispatch = send;
      const noop = () => {};
      return layout === 'wide'
        ? React.createElement(ChatPane, { title: 'Bench', messages: state.messages, showConversation: true, input: '', onInput: noop, onSend: noop, endRef })
        : React.createElement(MobileConversation, { title: 'Bench', messages: state.messages, input: '', onInput: noop, onSend: noop, onClose: noop, endRef });
    }
    const container = document.createElement('div');
    document.body.append(container);
    const root = createRoot(container);
    flushSync(() => root.render(React.createElement(BenchChat)));

    // Grow the answer to 20 KB first, the way the stream would.
    const reader = new AnswerStreamReader();
    while (reader.answer.length < ANSWER_BYTES) reader.push(chunk);
    const grown = (text: string): ChatAction => ({ type: 'answerGrew', exchange: { ...exchange, answer: { ...exchange.answer, MessageContent: text } } });
    flushSync(() => dispatch(grown(reader.answer)));

    const readOnly: number[] = [];
    const applyAndDraw: number[] = [];
    for (let i = 0; i < CHUNKS; i++) {
      const t0 = performance.now();
      const text = reader.push(chunk);
      const t1 = performance.now();
      flushSync(() => dispatch(grown(text)));
      const t2 = performance.now();
      readOnly.push(t1 - t0);
      applyAndDraw.push(t2 - t0);
    }
    const bubbles = container.querySelectorAll('[data-message-id]').length;
    const shownAnswer = container.querySelector('[data-message-id="a"]')?.textContent?.length ?? 0;
    root.unmount();
    container.remove();

    const read = summary(readOnly);
    const total = summary(applyAndDraw);
    console.log(`${layout} layout: ${bubbles} bubbles, answer ${(shownAnswer / 1024).toFixed(1)} KB after ${CHUNKS} chunks`);
    console.log(`  read one chunk:            median ${ms(read.median)}, p95 ${ms(read.p95)}, max ${ms(read.max)}`);
    console.log(`  read + apply + draw chunk: median ${ms(total.median)}, p95 ${ms(total.p95)}, max ${ms(total.max)}`);
    console.log(`  goal ${FRAME_MS} ms per chunk: ${total.p95 < FRAME_MS ? 'met' : 'NOT met'} (p95)`);
  }
}

void main();
