// The answer renderer's math variant in WebKitGTK, the app's engine (Debian's MiniBrowser
// under Xvfb, driven over WebDriver): the same page, answer and figures as
// bench/render-bench.ts prints for Chromium. Then a long chat answer drawn in a bare page
// the way the chat's bubble draws it (Markdown in steps, beside the plain-text path and the
// finished DOM inserted at once): quicker to run than the real app's bench and without the
// app around it.
//
//   npx jiti bench/render-webkit-bench.ts
// (ZANDEL_MINIBROWSER picks another WebKitGTK browser binary; BENCH_CHAT_ONLY runs only the
// chat parts, BENCH_LONG_ANSWER_ONLY only the long answer; BENCH_LONG_ANSWER_KB sets its size,
// 100 unless set, 0 skips it)
import { resolve } from 'node:path';
import { buildChatAnswer, RENDER_BENCH_ENTRY, runChatRenderBench, runRenderBench } from './render-bench-page';
import { repo } from './stream-bench-kit';
import { openWebKitBenchPage } from './webkit-bench-page';

const at = (path: string) => JSON.stringify(resolve(repo, path));
const END_MARK = 'End of the answer.';

/**
 * `window.bench.draw(kind, text, chunk)` hands the text to a bubble in a scrolling pane as
 * the chat does (`chunk` characters more every millisecond, all at once when 0), scrolls to
 * its end every frame, and resolves once the end is drawn: the time, and the longest the
 * main thread did not run a 4 ms timer. `floor(html)` inserts finished markup at once.
 */
const LONG_ANSWER_ENTRY = `
import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { ChatAnswer } from ${at('ui/chat/ChatAnswer.tsx')};
import { GrowingText } from ${at('ui/chat/GrowingText.tsx')};
import ${at('ui/foundation/ui/fonts.ts')};
import ${at('ui/foundation/ui/base.css')};

const pane = document.getElementById('root');
pane.style.cssText = 'width: 850px; height: 800px; overflow-y: auto; background: #000';
const BUBBLE = 'max-w-[70%] min-w-0 bg-[#0F0F0F] border-l-2 border-white text-[#EAEAEA] break-words px-4 py-3 font-inter text-sm font-light leading-relaxed';
let root = createRoot(pane);
const view = (kind, text) => kind === 'markdown'
  ? createElement(ChatAnswer, { text, className: BUBBLE, testId: 'bubble' })
  : createElement(GrowingText, { text, className: BUBBLE + ' whitespace-pre-wrap', testId: 'bubble' });

window.bench = {
  draw(kind, text, chunk, endMark) {
    root.unmount();
    root = createRoot(pane);
    const probe = { longest: 0, last: performance.now(), run: true };
    const tick = () => { const now = performance.now(); probe.longest = Math.max(probe.longest, now - probe.last - 4); probe.last = now; if (probe.run) setTimeout(tick, 4); };
    setTimeout(tick, 4);
    const start = performance.now();
    let given = 0;
    return new Promise((done) => {
      const give = () => {
        given = chunk === 0 ? text.length : Math.min(text.length, given + chunk);
        root.render(view(kind, text.slice(0, given)));
        if (given < text.length) setTimeout(give, 1);
      };
      give();
      const scroll = () => { pane.scrollTop = pane.scrollHeight; if (probe.run) requestAnimationFrame(scroll); };
      requestAnimationFrame(scroll);
      const check = () => {
        const bubble = pane.querySelector('[data-testid="bubble"]');
        const last = bubble?.querySelector('.zandel-markdown')?.lastElementChild ?? bubble?.lastChild;
        if (given === text.length && last?.textContent.includes(endMark)) {
          probe.run = false;
          done({ total: performance.now() - start, longest: probe.longest, html: kind === 'markdown' ? bubble.outerHTML : '' });
        } else setTimeout(check, 20);
      };
      check();
    });
  },
  floor(html) {
    root.unmount();
    root = createRoot(pane);
    const start = performance.now();
    pane.innerHTML = html;
    pane.getBoundingClientRect();
    pane.scrollTop = pane.scrollHeight;
    const total = performance.now() - start;
    pane.innerHTML = '';
    return { total };
  },
};
`;

interface Drawn {
  total: number;
  longest: number;
  html: string;
}

/** The long chat answer in a bare page: Markdown and the plain-text path, streamed and sent at once, and the floor. */
async function runLongAnswerBench(kilobytes: number): Promise<void> {
  const page = await openWebKitBenchPage('long-answer', LONG_ANSWER_ENTRY);
  try {
    const text = buildChatAnswer(kilobytes * 1024) + END_MARK + '\n';
    const draw = (kind: string, chunk: number) =>
      page.session.executeAsync<Drawn>('const done = arguments[arguments.length - 1]; window.bench.draw(...[...arguments].slice(0, -1)).then(done);', kind, text, chunk, END_MARK);
    console.log(`long chat answer in a bare WebKitGTK page: ${text.length} characters, drawn as the bubble draws it (whole answer on screen / longest main-thread block)`);
    // Warm-up: the page's first Markdown runs its code cold (seconds on this machine).
    await page.session.executeAsync('const done = arguments[arguments.length - 1]; window.bench.draw(...[...arguments].slice(0, -1)).then(done);', 'markdown', buildChatAnswer() + END_MARK, 0, END_MARK);
    let html = '';
    for (const [name, chunk] of [
      ['16 KiB chunks', 16 * 1024],
      ['sent at once', 0],
    ] as const) {
      const markdown = await draw('markdown', chunk);
      const plain = await draw('plain', chunk);
      html = markdown.html;
      console.log(`  ${name}: Markdown ${(markdown.total / 1000).toFixed(1)} s / ${markdown.longest.toFixed(0)} ms; plain-text path ${(plain.total / 1000).toFixed(1)} s / ${plain.longest.toFixed(0)} ms (Markdown ${(markdown.total / plain.total).toFixed(1)}×)`);
    }
    const floor = await page.call<{ total: number }>('floor', html);
    console.log(`  floor, the finished Markdown bubble inserted as one HTML string and laid out: ${(floor.total / 1000).toFixed(1)} s`);
  } finally {
    await page.close();
  }
}

async function main() {
  const kilobytes = Number(process.env.BENCH_LONG_ANSWER_KB ?? 100);
  if (process.env.BENCH_LONG_ANSWER_ONLY) return runLongAnswerBench(kilobytes);
  const page = await openWebKitBenchPage('render-stream', RENDER_BENCH_ENTRY);
  try {
    const call = (method: string, ...args: unknown[]) => page.call(method, ...args);
    if (!process.env.BENCH_CHAT_ONLY) await runRenderBench('WebKitGTK', call);
    await runChatRenderBench('WebKitGTK', call);
  } finally {
    await page.close();
  }
  if (kilobytes > 0) await runLongAnswerBench(kilobytes);
}

void main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
