// Chat answers of 100 KB, 1 MiB and 5 MiB streamed into the real app (WebKitGTK under
// Xvfb, driven over WebDriver) from the fake Service API: the time from Enter to the
// whole answer on screen, the longest the page's main thread was blocked meanwhile and
// the gaps between animation frames, beside the floor of the same body only read by the
// page (fetch and read, nothing drawn).
//
//   ZANDEL_APP_BINARY=build-perf/shell/zandel npx jiti bench/chat-stream-webkit-bench.ts
// (an automation build whose pages point at http://127.0.0.1:47810)
import { Desktop, appOrigin, settle, startFakeService, waitFor, waitForText } from '../tests/app/harness';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-1', username: 'Ada', email: 'ada@example.com' };
const WIDE_INPUT = 'input[placeholder="Input command or query..."]';
const ENTER = '\uE007';
const CHUNK_BYTES = 16 * 1024;
const SIZES = [
  { name: '100 KB', bytes: 100 * 1024 },
  { name: '1 MiB', bytes: 1024 * 1024 },
  { name: '5 MiB', bytes: 5 * 1024 * 1024 },
];

function body(bytes: number): { chunks: string[]; length: number } {
  const line = 'data: streaming\n';
  const text = line.repeat(Math.ceil(bytes / line.length)) + 'data: [DONE]\n';
  const chunks: string[] = [];
  for (let at = 0; at < text.length; at += CHUNK_BYTES) chunks.push(text.slice(at, at + CHUNK_BYTES));
  return { chunks, length: Math.ceil(bytes / line.length) * ' streaming'.length };
}

// Two probes: a 4 ms timer whose longest wait beyond its 4 ms is the longest the page's
// main thread was blocked (input waits as long), and the gaps between animation frames
// (WebKitGTK under Xvfb paints on other threads, so its frames can be slower than the
// page's own work).
const PROBE = `
  window.__probe = { run: true, frames: [], lastFrame: performance.now(), lastTick: performance.now(), longestBlock: 0 };
  const frame = (now) => { const p = window.__probe; p.frames.push(now - p.lastFrame); p.lastFrame = now; if (p.run) requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  const tick = () => { const p = window.__probe; const now = performance.now(); p.longestBlock = Math.max(p.longestBlock, now - p.lastTick - 4); p.lastTick = now; if (p.run) setTimeout(tick, 4); };
  setTimeout(tick, 4);
  // Characters of the newest answer, read block by block (one textContent of a whole
  // 5 MiB answer would itself block the page).
  window.__answerLength = () => {
    const bubble = [...document.querySelectorAll('[data-testid="answer-bubble"]')].pop();
    let length = 0;
    for (const node of bubble?.childNodes ?? []) length += node.textContent.length;
    return length;
  };`;

const READ_PROBE = `
  const p = window.__probe; p.run = false;
  const frames = [...p.frames].sort((a, b) => a - b);
  return { longestBlock: p.longestBlock, frameMedian: frames[frames.length >> 1], longestFrame: frames[frames.length - 1] };`;

async function main() {
  const fake = await startFakeService();
  const desktop = new Desktop();
  await desktop.start();
  try {
    const app = await desktop.launch();
    await app.execute(`for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);`, SIGNED_IN);
    await app.navigate(`${appOrigin}/`);
    await settle(app);
    await waitForText(app, 'Welcome back, Ada');
    await app.click('button[aria-label="Ilvo"]');
    await waitFor(async () => ((await app.execute<boolean>(`return document.querySelector('nav[aria-label="Threads"]')?.textContent.includes('Sample thread')`)) === true ? true : undefined), 'the thread list');
    console.log(`streamed answer in the real app (WebKitGTK), chunks of ${CHUNK_BYTES / 1024} KiB`);
    // BENCH_SIZES="1 MiB" runs only the sizes named.
    const only = process.env.BENCH_SIZES?.split(',').map((name) => name.trim());
    for (const size of SIZES.filter((s) => !only || only.includes(s.name))) {
      const { chunks, length } = body(size.bytes);
      fake.service.handle('POST', '/api/send_aichat', () => ({ headers: { 'Content-Type': 'text/event-stream; charset=utf-8' }, chunks, delayMs: 1 }));
      // Floor: the page reads the same body and draws nothing.
      const floor = await app.executeAsync<number>(`
        const done = arguments[arguments.length - 1];
        const t0 = performance.now();
        fetch('http://127.0.0.1:47810/api/send_aichat', { method: 'POST' }).then(async (r) => {
          const reader = r.body.getReader();
          while (!(await reader.read()).done) {}
          done(performance.now() - t0);
        });`);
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
      await waitFor(
        async () => ((await app.execute<boolean>(`return window.__answerLength() >= arguments[0]`, length)) === true ? true : undefined),
        'the whole answer',
        600_000,
      );
      const total = Date.now() - start;
      const probe = await app.execute<{ longestBlock: number; frameMedian: number; longestFrame: number }>(READ_PROBE);
      const shown = await app.execute<number>(`return window.__answerLength()`);
      console.log(`  ${size.name}: whole answer on screen after ${total} ms (floor, body only read: ${floor.toFixed(0)} ms, ${(total / floor).toFixed(2)}×); longest main-thread block ${probe.longestBlock.toFixed(0)} ms; frames ${probe.frameMedian.toFixed(0)} ms median, longest ${probe.longestFrame.toFixed(0)} ms; ${shown} of ${length} characters shown`);
    }
    await app.end();
  } finally {
    await desktop.stop();
    await fake.stop();
  }
}

void main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
