// Chat answers of 100 KB, 1 MiB and 5 MiB streamed into the real app (WebKitGTK under
// Xvfb, driven over WebDriver) from the fake Service API: the time from Enter to the
// whole answer on screen, the longest the page's main thread was blocked meanwhile and
// the gaps between animation frames, beside the floor of the same body only read by the
// page (fetch and read, nothing drawn).
//
//   ZANDEL_APP_BINARY=build-perf/shell/zandel npx jiti bench/chat-stream-webkit-bench.ts
// (an automation build whose pages point at http://127.0.0.1:47810)
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { Desktop, openDashboardSignedIn, settle, startFakeService, waitFor, type FakeServiceRun } from '../tests/app/harness';
import type { Session } from '../tests/app/webdriver';
import { buildChatAnswer } from './render-bench-page';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-1', username: 'Ada', email: 'ada@example.com' };
const WIDE_INPUT = 'input[placeholder="Input command or query..."]';
const ENTER = '\uE007';
const CHUNK_BYTES = 16 * 1024;
const SIZES = [
  { name: '100 KB', bytes: 100 * 1024 },
  { name: '1 MiB', bytes: 1024 * 1024 },
  { name: '5 MiB', bytes: 5 * 1024 * 1024 },
];

/** A word-framed answer of about `bytes`, one word per line, ending with "finished". */
function body(bytes: number): string[] {
  const line = 'data: streaming\n';
  const text = line.repeat(Math.ceil(bytes / line.length)) + 'data: finished\ndata: [DONE]\n';
  const chunks: string[] = [];
  for (let at = 0; at < text.length; at += CHUNK_BYTES) chunks.push(text.slice(at, at + CHUNK_BYTES));
  return chunks;
}

// Two probes: a 4 ms timer whose longest wait beyond its 4 ms is the longest the page's
// main thread was blocked (input waits as long), and the gaps between animation frames
// (WebKitGTK under Xvfb paints on other threads, so its frames can be slower than the
// page's own work).
const PROBE = `
  window.__probe = { run: true, frames: [], lastFrame: performance.now(), lastTick: performance.now(), longestBlock: 0, start: performance.now(), blocks: [] };
  const frame = (now) => { const p = window.__probe; p.frames.push(now - p.lastFrame); p.lastFrame = now; if (p.run) requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  // Each block over 50 ms is kept with when it ended and how many rows the answer had then.
  const tick = () => {
    const p = window.__probe; const now = performance.now(); const block = now - p.lastTick - 4;
    p.longestBlock = Math.max(p.longestBlock, block);
    if (block > 50) p.blocks.push({ at: Math.round(now - p.start), ms: Math.round(block), rows: document.querySelectorAll('[data-row]').length, bubbles: document.querySelectorAll('[data-testid$="bubble"]').length, chars: [...document.querySelectorAll('[data-testid="answer-bubble"]')].pop()?.textContent.length ?? -1 });
    p.lastTick = now; if (p.run) setTimeout(tick, 4);
  };
  setTimeout(tick, 4);
  // Whether the newest answer's end is drawn and in view: its last drawn block ends with
  // the given words and lies inside the conversation's visible part. (A long answer is
  // drawn only near the screen, so counting its characters in the page says nothing.)
  window.__endInView = (words) => {
    const bubble = [...document.querySelectorAll('[data-testid="answer-bubble"]')].pop();
    const area = document.querySelector('[data-testid="pane-end"]')?.parentElement;
    const markdown = bubble ? [...bubble.querySelectorAll('.zandel-markdown')].pop() : undefined;
    const last = markdown?.lastElementChild;
    if (!last || !area || !last.textContent.trimEnd().endsWith(words)) return false;
    const box = last.getBoundingClientRect();
    const view = area.getBoundingClientRect();
    return box.bottom <= view.bottom + 1 && box.bottom > view.top;
  };`;

const READ_PROBE = `
  const p = window.__probe; p.run = false;
  const frames = [...p.frames].sort((a, b) => a - b);
  return { longestBlock: p.longestBlock, frameMedian: frames[frames.length >> 1], longestFrame: frames[frames.length - 1], blocks: p.blocks };`;

interface ProbeReading {
  longestBlock: number;
  frameMedian: number;
  longestFrame: number;
  blocks: { at: number; ms: number; rows: number; bubbles: number; chars: number }[];
}

/** "N blocks over 50 ms", and with BENCH_BLOCKS=1 each of them: when it ended, how long, the answer's rows then. */
function blocksOver50(probe: ProbeReading): string {
  const each = process.env.BENCH_BLOCKS ? ` [${probe.blocks.map((b) => `${b.at} ms: ${b.ms} ms, ${b.rows} rows ${b.bubbles} bubbles ${b.chars} chars`).join('; ')}]` : '';
  return `${probe.blocks.length} blocks over 50 ms${each}`;
}

/** Summed PSS of the app and its web and network processes, in MiB. */
function appTreePss(): number {
  const pids = (root: string): string[] => {
    const children = spawnSync('pgrep', ['-P', root], { encoding: 'utf8' }).stdout.split('\n').filter(Boolean);
    return [root, ...children.flatMap(pids)];
  };
  const app = spawnSync('pgrep', ['-n', '-f', 'shell/zandel --automation'], { encoding: 'utf8' }).stdout.trim();
  if (!app) return NaN;
  let kib = 0;
  for (const pid of pids(app)) {
    try {
      kib += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
    } catch {
      // the process ended meanwhile
    }
  }
  return kib / 1024;
}

const WORDS = 'streaming words of a long stored answer ';

/** Stored threads for the fake service: `count` threads, or one holding a message of `bytes`. */
function storedThreads(count: number, longMessage?: { bytes: number; lineBreaks: boolean }) {
  const message = (id: string, text: string, userSent: boolean) => ({ MessageID: id, ContentType: 'String', MessageContent: text, userSent });
  const threads = Array.from({ length: count }, (_, i) => ({
    ChatID: `t${i}`,
    ChatTitle: `Thread ${i}`,
    lastDateSent: '2025-03-07T10:15:00.000Z',
    chats: [message(`t${i}-q`, `Question ${i}`, true), message(`t${i}-a`, WORDS.repeat(50) + i, false)],
  }));
  if (longMessage) {
    const line = longMessage.lineBreaks ? WORDS.repeat(12).trimEnd() + '\n' : WORDS;
    const text = line.repeat(Math.ceil(longMessage.bytes / line.length)).slice(0, longMessage.bytes);
    const others = Array.from({ length: 20 }, (_, i) => message(`h${i}`, `Earlier message ${i}`, i % 2 === 0));
    threads.unshift({ ChatID: 'long', ChatTitle: 'Long answer', lastDateSent: '2025-03-08T10:15:00.000Z', chats: [...others, message('long-a', text, false)] });
  }
  return { Chats: threads };
}

async function main() {
  const fake = await startFakeService();
  const desktop = new Desktop();
  await desktop.start();
  try {
    const app = await desktop.launch();
    await openDashboardSignedIn(app, SIGNED_IN);
    await app.click('button[aria-label^="Ilvo "]');
    await waitFor(async () => ((await app.execute<boolean>(`return document.querySelector('nav[aria-label="Threads"]')?.textContent.includes('Sample thread')`)) === true ? true : undefined), 'the thread list');
    console.log(`streamed answer in the real app (WebKitGTK), chunks of ${CHUNK_BYTES / 1024} KiB`);
    // BENCH_SIZES="1 MiB" runs only the sizes named.
    const only = process.env.BENCH_SIZES?.split(',').map((name) => name.trim());
    for (const size of SIZES.filter((s) => !only || only.includes(s.name)).filter(() => !process.env.BENCH_MARKDOWN_ONLY)) {
      const chunks = body(size.bytes);
      fake.service.handle('POST', '/api/send_aichat', () => ({ headers: { 'Content-Type': 'text/event-stream; charset=utf-8' }, chunks, delayMs: 1 }));
      // Floor: the page reads the same body and draws nothing (its longest block too).
      await app.execute(PROBE);
      const floor = await app.executeAsync<number>(`
        const done = arguments[arguments.length - 1];
        const t0 = performance.now();
        fetch('http://127.0.0.1:47810/api/send_aichat', { method: 'POST' }).then(async (r) => {
          const reader = r.body.getReader();
          while (!(await reader.read()).done) {}
          done(performance.now() - t0);
        });`);
      const floorBlock = (await app.execute<{ longestBlock: number }>(READ_PROBE)).longestBlock;
      await app.click('//button[normalize-space()="New"]', 'xpath');
      // The new thread is open once its conversation is empty.
      await waitFor(
        async () => ((await app.execute<boolean>(`return (document.querySelector(arguments[0]) !== null && document.querySelectorAll('[data-testid$="bubble"]').length === 0)`, WIDE_INPUT)) === true ? true : undefined),
        'the new thread',
      );
      await new Promise((r) => setTimeout(r, 300));
      await app.execute(PROBE);
      const start = Date.now();
      await app.type(WIDE_INPUT, 'Tell me' + ENTER);
      await waitFor(async () => ((await app.execute<boolean>(`return window.__endInView('finished')`)) === true ? true : undefined), 'the whole answer', 600_000);
      const total = Date.now() - start;
      const probe = await app.execute<ProbeReading>(READ_PROBE);
      console.log(`  ${size.name}: whole answer on screen (its end drawn in view) after ${total} ms (floor, body only read: ${floor.toFixed(0)} ms, ${(total / floor).toFixed(2)}×); longest main-thread block ${probe.longestBlock.toFixed(0)} ms (floor ${floorBlock.toFixed(0)} ms), ${blocksOver50(probe)}; frames ${probe.frameMedian.toFixed(0)} ms median, longest ${probe.longestFrame.toFixed(0)} ms`);
    }
    await markdownAnswers(app, fake);
    await app.end();
    if (process.env.BENCH_MARKDOWN_ONLY) return;
    // A fresh start of the app for the stored data (the sign-in keys stay in its storage).
    const fresh = await desktop.launch();
    await largeStoredData(fresh, fake);
    await fresh.end();
  } finally {
    await desktop.stop();
    await fake.stop();
  }
}

const END_MARK = 'End of the answer.';

/** The render bench's chat answer (tables, code, lists, two formulas a section) grown to `bytes`. */
function markdownAnswer(bytes: number): string {
  return buildChatAnswer(bytes) + END_MARK + '\n';
}

/** Our service's framing: one JSON string per data line, then [DONE]; cut into `chunkBytes` chunks (one chunk when 0). */
function markedBody(text: string, pieceChars: number, chunkBytes: number): string[] {
  let body = '';
  for (let at = 0; at < text.length; at += pieceChars) body += `data: ${JSON.stringify(text.slice(at, at + pieceChars))}\n\n`;
  body += 'data: [DONE]\n\n';
  if (chunkBytes === 0) return [body];
  const chunks: string[] = [];
  for (let at = 0; at < body.length; at += chunkBytes) chunks.push(body.slice(at, at + chunkBytes));
  return chunks;
}

function wordsBody(bytes: number, chunkBytes: number): { chunks: string[]; endWord: string } {
  const line = 'data: streaming\n';
  const text = line.repeat(Math.ceil(bytes / line.length)) + 'data: finished\ndata: [DONE]\n';
  if (chunkBytes === 0) return { chunks: [text], endWord: 'finished' };
  const chunks: string[] = [];
  for (let at = 0; at < text.length; at += chunkBytes) chunks.push(text.slice(at, at + chunkBytes));
  return { chunks, endWord: 'finished' };
}

/**
 * The 1 MiB answer as Markdown from our service (marked pieces) beside the word framing
 * (one paragraph of words) and the floor, streamed in 16 KiB chunks and sent at once.
 */
async function markdownAnswers(app: Session, fake: FakeServiceRun): Promise<void> {
  const text = markdownAnswer(1024 * 1024);
  console.log(`1 MiB answers in the real app (WebKitGTK): Markdown (${text.length} characters, ${(text.match(/\$/g) ?? []).length / 2} formulas) beside the word framing and the floor`);
  // The chat draws answers over 64 KB in pieces near the screen (ui/chat/LongAnswer.tsx):
  // the 1 MiB and 200 KB answers show what that costs.
  const smaller = markdownAnswer(200 * 1024);
  const cases = [
    { name: 'word framing (one paragraph of words), 16 KiB chunks', kind: 'words', chunkBytes: CHUNK_BYTES, text },
    { name: 'Markdown (marked pieces), 16 KiB chunks', kind: 'markdown', chunkBytes: CHUNK_BYTES, text },
    { name: 'word framing, sent at once', kind: 'words', chunkBytes: 0, text },
    { name: 'Markdown, sent at once', kind: 'markdown', chunkBytes: 0, text },
    { name: '200 KB Markdown answer, 16 KiB chunks', kind: 'markdown', chunkBytes: CHUNK_BYTES, text: smaller },
    { name: '200 KB Markdown answer, sent at once', kind: 'markdown', chunkBytes: 0, text: smaller },
  ] as const;
  // BENCH_MARKDOWN_CASES="1,4" runs only the cases at those places (counted from 0), in that
  // order; a place named twice runs twice (the first run of the app draws with cold code).
  const picked = process.env.BENCH_MARKDOWN_CASES?.split(',').map(Number);
  for (const run of picked ? picked.map((place) => cases[place]) : cases) {
    const marked = run.kind === 'markdown';
    const chunks = marked ? markedBody(run.text, 64, run.chunkBytes) : wordsBody(1024 * 1024, run.chunkBytes).chunks;
    const headers: Record<string, string> = { 'Content-Type': 'text/event-stream; charset=utf-8' };
    if (marked) Object.assign(headers, { 'X-Answer-Pieces': 'json', 'Access-Control-Expose-Headers': 'X-Answer-Pieces' });
    fake.service.handle('POST', '/api/send_aichat', () => ({ headers, chunks, delayMs: 1 }));
    await app.execute(PROBE);
    const floor = await app.executeAsync<number>(`
      const done = arguments[arguments.length - 1];
      const t0 = performance.now();
      fetch('http://127.0.0.1:47810/api/send_aichat', { method: 'POST' }).then(async (r) => {
        const reader = r.body.getReader();
        while (!(await reader.read()).done) {}
        done(performance.now() - t0);
      });`);
    const floorBlock = (await app.execute<{ longestBlock: number }>(READ_PROBE)).longestBlock;
    await app.click('//button[normalize-space()="New"]', 'xpath');
    await waitFor(
      async () => ((await app.execute<boolean>(`return (document.querySelector(arguments[0]) !== null && document.querySelectorAll('[data-testid$="bubble"]').length === 0)`, WIDE_INPUT)) === true ? true : undefined),
      'the new thread',
    );
    await new Promise((r) => setTimeout(r, 300));
    await app.execute(PROBE);
    const start = Date.now();
    await app.type(WIDE_INPUT, 'Tell me' + ENTER);
    // The end is on screen once the bubble's last drawn block holds the answer's last words.
    const endWords = marked ? END_MARK : 'finished';
    await waitFor(async () => ((await app.execute<boolean>(`return window.__endInView(arguments[0])`, endWords)) ? true : undefined), 'the whole answer', 900_000);
    const total = Date.now() - start;
    const probe = await app.execute<ProbeReading>(READ_PROBE);
    const rendered = await app.execute<{ formulas: number; tables: number }>(
      `const b = document.querySelector('[data-testid="answer-bubble"]'); return { formulas: b.querySelectorAll('.katex').length, tables: b.querySelectorAll('table').length }`,
    );
    console.log(`  ${run.name}: whole answer on screen after ${total} ms (floor, body only read: ${floor.toFixed(0)} ms); longest main-thread block ${probe.longestBlock.toFixed(0)} ms (floor ${floorBlock.toFixed(0)} ms), ${blocksOver50(probe)}; frames ${probe.frameMedian.toFixed(0)} ms median, longest ${probe.longestFrame.toFixed(0)} ms; ${rendered.tables} tables, ${rendered.formulas} formulas drawn`);
  }
}

/** Opens the chat afresh (the page loaded again) with the stored threads the fake service now answers. */
async function openChat(app: Session): Promise<void> {
  await app.execute('setTimeout(() => location.reload(), 0)');
  // Unloading a page holding megabytes of text can outlast one WebDriver call.
  for (let attempt = 1; ; attempt++) {
    await new Promise((r) => setTimeout(r, 1000));
    try {
      await settle(app);
      break;
    } catch (error) {
      if (attempt === 5) throw error;
    }
  }
  await waitFor(async () => ((await app.execute<boolean>(`return document.querySelector('button[aria-label^="Ilvo "]') !== null`)) ? true : undefined), 'the dashboard', 60_000);
  await app.click('button[aria-label^="Ilvo "]');
}

async function largeStoredData(app: Session, fake: FakeServiceRun): Promise<void> {
  console.log('large stored data in the real app (WebKitGTK): process tree PSS before and after, longest main-thread block');
  fake.service.handle('GET', '/api/get_chats_for_user', () => ({ json: storedThreads(5000) }));
  let before = appTreePss();
  await openChat(app);
  await app.execute(PROBE);
  let start = Date.now();
  await waitFor(async () => ((await app.execute<boolean>(`return document.querySelector('nav[aria-label="Threads"]')?.textContent.includes('Thread 4999') || document.querySelector('nav[aria-label="Threads"]')?.textContent.includes('Thread 0')`)) === true ? true : undefined), 'the thread list', 120_000);
  const shown = Date.now() - start;
  let probe = await app.execute<{ longestBlock: number }>(READ_PROBE);
  console.log(`  5,000 threads (${(JSON.stringify(storedThreads(5000)).length / 1048576).toFixed(1)} MiB): list shown ${shown} ms after opening the chat; longest block ${probe.longestBlock.toFixed(0)} ms; PSS ${before.toFixed(0)} → ${appTreePss().toFixed(0)} MiB`);

  for (const long of [
    { name: '10 MiB message (lines of 480 characters)', bytes: 10 * 1024 * 1024, lineBreaks: true },
    { name: '20 MiB message without a line break', bytes: 20 * 1024 * 1024, lineBreaks: false },
  ]) {
    fake.service.handle('GET', '/api/get_chats_for_user', () => ({ json: storedThreads(20, long) }));
    await openChat(app);
    await waitFor(async () => ((await app.execute<boolean>(`return document.querySelector('nav[aria-label="Threads"]')?.textContent.includes('Long answer')`)) === true ? true : undefined), 'the thread list', 120_000);
    before = appTreePss();
    await app.execute(PROBE);
    start = Date.now();
    await app.click('//button[starts-with(normalize-space(), "Long answer")]', 'xpath');
    const lastWord = storedThreads(20, long).Chats[0].chats.at(-1)!.MessageContent.trimEnd().split(/\s+/).pop()!;
    let peak = appTreePss();
    await waitFor(
      async () => {
        peak = Math.max(peak, appTreePss());
        return (await app.execute<boolean>(`return window.__endInView(arguments[0])`, lastWord)) ? true : undefined;
      },
      'the end of the message in view',
      900_000,
    );
    const firstScreen = Date.now() - start;
    await new Promise((r) => setTimeout(r, 2000));
    peak = Math.max(peak, appTreePss());
    probe = await app.execute<{ longestBlock: number }>(READ_PROBE);
    console.log(`  ${long.name}: its end on screen ${firstScreen} ms after opening the thread; longest block ${probe.longestBlock.toFixed(0)} ms; PSS ${before.toFixed(0)} → peak ${peak.toFixed(0)} MiB (+${(peak - before).toFixed(0)} MiB for ${long.bytes / 1048576} MiB of text)`);
  }
}

void main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
