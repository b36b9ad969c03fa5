// The answer renderer's math variant in WebKitGTK, the app's engine (Debian's MiniBrowser
// under Xvfb, driven over WebDriver): the same page, answer and figures as
// bench/render-bench.ts prints for Chromium.
//
//   npx jiti bench/render-webkit-bench.ts
// (ZANDEL_MINIBROWSER picks another WebKitGTK browser binary)
import { RENDER_BENCH_ENTRY, runChatRenderBench, runRenderBench } from './render-bench-page';
import { openWebKitBenchPage } from './webkit-bench-page';

async function main() {
  const page = await openWebKitBenchPage('render-stream', RENDER_BENCH_ENTRY);
  try {
    const call = (method: string, ...args: unknown[]) => page.call(method, ...args);
    // BENCH_CHAT_ONLY runs only the chat answer.
    if (!process.env.BENCH_CHAT_ONLY) await runRenderBench('WebKitGTK', call);
    await runChatRenderBench('WebKitGTK', call);
  } finally {
    await page.close();
  }
}

void main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
