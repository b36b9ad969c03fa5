// Chat answer streaming in Chromium (real style and layout), with the wide conversation
// of 200 messages on screen:
//   - answers of 100 KB, 1 MiB and 5 MiB in 200 chunks each: per chunk the time to read
//     it, apply it to the chat state, draw it and lay the page out (the frame's own work,
//     the once-per-frame line cut and scroll included), median and p95 over the first and
//     the last 20 chunks, and the longest of all; beside the naive bubble (the whole answer
//     one text node, scrolled after every chunk), the way the chat drew it before;
//   - opening a thread that holds one 10 MiB message, and the JS heap it takes;
//   - opening a list of 5,000 threads (about 10 MiB).
//
//   npx jiti bench/chat-bench.ts
import { resolve } from 'node:path';
import { openBenchPage, ms, ratio, repo, summary, type Summary } from './stream-bench-kit';

const SIZES = [
  { name: '100 KB', bytes: 100 * 1024 },
  { name: '1 MiB', bytes: 1024 * 1024 },
  { name: '5 MiB', bytes: 5 * 1024 * 1024 },
];
const CHUNKS = Number(process.env.CHAT_BENCH_CHUNKS ?? 200);
const EDGE = 20;
/** The naive bubble grows quadratically; larger answers would take minutes. */
const NAIVE_UP_TO = 1024 * 1024;

const at = (path: string) => JSON.stringify(resolve(repo, path));

const ENTRY = `
import { createElement, useEffect, useReducer, useRef } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { ChatPane } from ${at('ui/chat/ChatPane.tsx')};
import { HistoryList } from ${at('ui/chat/HistoryList.tsx')};
import { chatReducer } from ${at('ui/chat/chatReducer.ts')};
import { AnswerStreamReader } from ${at('ui/chat/answerStream.ts')};
import { oncePerFrame } from ${at('ui/chat/oncePerFrame.ts')};
import ${at('ui/foundation/ui/fonts.ts')};
import ${at('ui/foundation/ui/base.css')};

const box = document.getElementById('root');
box.style.cssText = 'height: 850px; width: 850px; display: flex; background: #050505';
let root = createRoot(box);
const words = 'the quick brown fox jumps over the lazy dog and keeps running ';
const history = Array.from({ length: 200 }, (_, i) => ({
  MessageID: 'm-' + i, ContentType: 'String', MessageContent: words.repeat(4 + (i % 6)), userSent: i % 2 === 0,
}));
const question = { MessageID: 'q', ContentType: 'string', MessageContent: 'Tell me a long story', userSent: true };
const answer = { MessageID: 'a', ContentType: 'string', MessageContent: '', userSent: false };
const start = { threads: [], threadsLoading: false, threadsError: null, selectedChatID: 't', selectedTitle: 'Bench', messages: [...history, question], input: '', creating: false };
const noop = () => {};
let dispatch = noop;

// Whether a bubble shows its end: the whole text, or for a long answer drawn in pieces near
// the view, its last piece drawn. The view is moved to the end first, as the chat follows.
function endDrawn(bubble, length) {
  if (!bubble) return false;
  const rows = bubble.querySelectorAll(':scope > [data-row]');
  if (rows.length === 0) return bubble.textContent.length >= length;
  const area = bubble.closest('.overflow-y-auto');
  if (area) area.scrollTop = area.scrollHeight;
  return rows[rows.length - 1].firstElementChild !== null;
}

function Chat() {
  const [state, send] = useReducer(chatReducer, start);
  dispatch = send;
  const endRef = useRef(null);
  const scroll = useRef(oncePerFrame(() => endRef.current?.scrollIntoView({ behavior: 'smooth', block: 'end' })));
  useEffect(() => { scroll.current(); }, [state.messages]);
  return createElement(ChatPane, { title: 'Bench', messages: state.messages, showConversation: true, input: '', onInput: noop, onSend: noop, endRef });
}

// How the bubble was drawn before: the whole answer one text node, scrolled every time.
function NaiveChat() {
  const [state, send] = useReducer(chatReducer, start);
  dispatch = send;
  const endRef = useRef(null);
  useEffect(() => { endRef.current?.scrollIntoView({ behavior: 'smooth', block: 'end' }); }, [state.messages]);
  return createElement('section', { className: 'flex h-full min-w-0 flex-1 flex-col' },
    createElement('div', { className: 'min-h-0 flex-1 overflow-y-auto px-6 py-6' },
      createElement('div', { className: 'flex flex-col gap-4' }, state.messages.map((m) =>
        createElement('div', { key: m.MessageID, 'data-message-id': m.MessageID, className: 'flex ' + (m.userSent ? 'justify-end' : 'justify-start') },
          createElement('div', { className: 'max-w-[70%] bg-[#0F0F0F] whitespace-pre-wrap break-words px-4 py-3 font-inter text-sm font-light leading-relaxed', 'data-testid': m.userSent ? 'user-bubble' : 'answer-bubble' }, m.MessageContent)))),
      createElement('div', { ref: endRef })));
}

const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
const grown = (text) => ({ type: 'answerGrew', exchange: { chatID: 't', question, answer: { ...answer, MessageContent: text } } });

window.bench = {
  async stream(chunks, naive) {
    root.unmount(); root = createRoot(box);
    flushSync(() => root.render(createElement(naive ? NaiveChat : Chat)));
    await frame();
    const encoder = new TextEncoder();
    const reader = new AnswerStreamReader();
    const times = [];
    const heapBefore = performance.memory ? performance.memory.usedJSHeapSize : 0;
    const begin = performance.now();
    for (const text of chunks) {
      const bytes = encoder.encode(text);
      let frameStart = 0;
      requestAnimationFrame(() => { frameStart = performance.now(); });
      const t0 = performance.now();
      const shown = reader.push(bytes);
      flushSync(() => dispatch(grown(shown)));
      const applied = performance.now() - t0;
      await frame();
      document.body.getBoundingClientRect();
      box.querySelector('[data-message-id="a"] > div')?.getBoundingClientRect();
      times.push(applied + (performance.now() - frameStart));
    }
    // Let a long answer finish drawing: its end drawn with the view at the end, as the chat
    // follows it (a long answer is drawn in pieces near the view only).
    const expected = reader.finish().length;
    const bubble = () => box.querySelector('[data-message-id="a"] > div');
    while (!endDrawn(bubble(), expected)) await frame();
    const total = performance.now() - begin;
    const heap = performance.memory ? performance.memory.usedJSHeapSize - heapBefore : 0;
    const whole = endDrawn(bubble(), expected);
    return { times, total, heap, whole, blocks: bubble().childElementCount };
  },
  async openLongMessage(length) {
    root.unmount(); root = createRoot(box);
    flushSync(() => root.render(null));
    await frame();
    const message = { MessageID: 'long', ContentType: 'String', MessageContent: words.repeat(Math.ceil(length / words.length)).slice(0, length), userSent: false };
    const heapBefore = performance.memory ? performance.memory.usedJSHeapSize : 0;
    const t0 = performance.now();
    let longest = 0;
    let last = t0;
    flushSync(() => root.render(createElement(ChatPane, { title: 'Long', messages: [...history.slice(0, 20), message], showConversation: true, input: '', onInput: noop, onSend: noop, endRef: { current: null } })));
    document.body.getBoundingClientRect();
    const firstDrawn = performance.now() - t0;
    const bubble = box.querySelector('[data-message-id="long"] [data-testid]');
    while (!endDrawn(bubble, length)) {
      await frame();
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
    }
    const whole = performance.now() - t0;
    const heap = performance.memory ? performance.memory.usedJSHeapSize - heapBefore : 0;
    return { firstDrawn, whole, longest, heap };
  },
  async openThreadList(count) {
    root.unmount(); root = createRoot(box);
    flushSync(() => root.render(null));
    await frame();
    const chats = [{ MessageID: 'x', ContentType: 'String', MessageContent: words.repeat(30), userSent: false }];
    const threads = Array.from({ length: count }, (_, i) => ({ ChatID: 'c' + i, ChatTitle: 'Thread ' + i, lastDateSent: '2025-03-07T10:15:00.000Z', Chats: chats.map((c) => ({ ...c, MessageContent: c.MessageContent + i })) }));
    const t0 = performance.now();
    flushSync(() => root.render(createElement(HistoryList, { threads, loading: false, creating: false, onBack: noop, onNew: noop, onSelect: noop })));
    document.body.getBoundingClientRect();
    const drawn = performance.now() - t0;
    await frame();
    await frame();
    const titles = [...box.querySelectorAll('nav button span span')].map((s) => s.textContent).filter((t) => t.startsWith('Thread'));
    return { drawn, entries: titles.length, first: titles[0] };
  },
};
`;

function answerChunks(bytes: number): string[] {
  // Data lines of one word each, like the service's stream, cut into equal chunks.
  const line = 'data: streaming\n';
  const body = line.repeat(Math.ceil(bytes / line.length));
  const size = Math.ceil(body.length / CHUNKS);
  return Array.from({ length: CHUNKS }, (_, i) => body.slice(i * size, (i + 1) * size));
}

interface StreamResult {
  times: number[];
  total: number;
  heap: number;
  whole: boolean;
  blocks: number;
}

const line = (label: string, s: Summary) => `${label} median ${ms(s.median)}, p95 ${ms(s.p95)}`;

async function main() {
  const bench = await openBenchPage('chat-stream', ENTRY);
  if (process.env.CHAT_BENCH_DEBUG) bench.page.on('console', (message) => console.log('page:', message.text()));
  if (process.env.CHAT_BENCH_DEBUG) bench.page.on('pageerror', (error) => console.log('page error:', error.message));
  try {
    type Api = { bench: { stream(chunks: string[], naive: boolean): Promise<StreamResult> } };
    const stream = (chunks: string[], naive: boolean) =>
      bench.page.evaluate(({ chunks: c, naive: n }) => (window as unknown as Api).bench.stream(c, n), { chunks, naive });
    await stream(answerChunks(50 * 1024), false); // warm-up
    console.log(`streamed answer, ${CHUNKS} chunks, 200 messages on screen (wide layout, Chromium)`);
    for (const size of SIZES) {
      const chunks = answerChunks(size.bytes);
      const ours = await stream(chunks, false);
      const first = summary(ours.times.slice(0, EDGE));
      const last = summary(ours.times.slice(-EDGE));
      const all = summary(ours.times);
      console.log(`  ${size.name}: total ${ms(ours.total)}, end drawn: ${ours.whole ? 'yes' : 'NO'}, ${ours.blocks} finished blocks, JS heap +${(ours.heap / 1048576).toFixed(1)} MiB`);
      console.log(`    ${line('first chunks:', first)}; ${line('last chunks:', last)}; end/start ${ratio(last.median, first.median)} median; longest ${ms(all.max)}`);
      if (size.bytes <= NAIVE_UP_TO) {
        const naive = await stream(chunks, true);
        const nFirst = summary(naive.times.slice(0, EDGE));
        const nLast = summary(naive.times.slice(-EDGE));
        console.log(`    naive bubble: total ${ms(naive.total)}, ${line('first:', nFirst)}; ${line('last:', nLast)}; longest ${ms(summary(naive.times).max)}`);
        console.log(`    ours / naive: total ${ratio(ours.total, naive.total)}, last chunks ${ratio(last.median, nLast.median)} median`);
      } else {
        console.log('    naive bubble: not run (quadratic: minutes at this size)');
      }
    }

    type LongApi = { bench: { openLongMessage(n: number): Promise<{ firstDrawn: number; whole: number; longest: number; heap: number }> } };
    const long = await bench.page.evaluate((n) => (window as unknown as LongApi).bench.openLongMessage(n), 10 * 1024 * 1024);
    console.log('thread with one 10 MiB message (20 other messages):');
    console.log(`  first screen ${ms(long.firstDrawn)}, its end drawn ${ms(long.whole)}, longest frame meanwhile ${ms(long.longest)}, JS heap +${(long.heap / 1048576).toFixed(1)} MiB (the text itself: 20 MiB as UTF-16)`);

    type ListApi = { bench: { openThreadList(n: number): Promise<{ drawn: number; entries: number; first: string }> } };
    const list = await bench.page.evaluate((n) => (window as unknown as ListApi).bench.openThreadList(n), 5000);
    console.log('history list of 5,000 threads:');
    console.log(`  drawn and laid out in ${ms(list.drawn)}, ${list.entries} entries in the page two frames later, the first: ${list.first}`);
  } finally {
    await bench.close();
  }
}

void main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
