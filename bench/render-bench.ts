// The answer renderer's math variant in Chromium (real style and layout) on a 20 KB
// answer with 410 formulas, streamed in 500 chunks with a render after each:
//   - ours (<Markdown variant="math">): per chunk median and p95 (render, commit and
//     layout), and one full render of the whole answer, cold (no formula typeset yet) and
//     warm, split into typesetting, React render and commit, and layout;
//   - beside a naive full re-render per chunk (react-markdown with remark-math and
//     rehype-katex on the whole text each time) and beside `streamdown` given the same
//     text and the same math plugins, in streaming mode.
// The same run in WebKitGTK: bench/render-webkit-bench.ts.
//
//   npx jiti bench/render-bench.ts
import { RENDER_BENCH_ENTRY, runChatRenderBench, runRenderBench } from './render-bench-page';
import { openBenchPage } from './stream-bench-kit';

async function main() {
  const bench = await openBenchPage('render-stream', RENDER_BENCH_ENTRY);
  try {
    type Page = { bench: Record<string, (...args: unknown[]) => unknown> };
    const call = (method: string, ...args: unknown[]) =>
      bench.page.evaluate(({ m, a }) => (window as unknown as Page).bench[m](...a), { m: method, a: args });
    if (!process.env.BENCH_CHAT_ONLY) await runRenderBench('Chromium', call);
    await runChatRenderBench('Chromium', call);
  } finally {
    await bench.close();
  }
}

void main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
