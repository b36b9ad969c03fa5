// Speed of the writing tools in a real engine (Chromium on the built pages, the e2e
// layer's fake Service API), each figure beside a floor measured in the same run:
//   - PDF text extraction of a 200-page text PDF made here: pages per second, and how
//     long the page's main thread is held during extraction (the worker parses, so the
//     goal is no task over 50 ms); floor: the same path with a one-page PDF.
//   - Drawing a 50 KB proofreading answer of 12 categories, from the answer's arrival to
//     the first frame painted with the cards; floor: 12 categories of one sentence each.
//
// Needs out/ built for the e2e layer (see tests/e2e/harness/README.md):
//   ZANDEL_SERVICE_BASE_URL=http://127.0.0.1:47810 npm run build && npx jiti bench/writing-bench.ts
import type { Page } from 'playwright-core';
import { linesPage, makePdf } from '../ui/writing/testing/samplePdfs';
import { openApp, stopAll, type OpenedApp } from '../tests/e2e/harness';
import holdRunLock from '../tests/e2e/harness/runLock';

const PDF_PAGES = 200;
const LINES_PER_PAGE = 40;
const RUNS = 5;
const REVIEW_BYTES = 50 * 1024;
const CATEGORIES = 12;
const LONG_TASK_MS = 50;

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-bench', username: 'Bench', email: 'bench@example.com' };

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(1)} ms`;

function textPdf(pages: number): Promise<Uint8Array> {
  const sentence = (page: number, line: number) => `Page ${page}, line ${line}: the quick brown fox jumps over the lazy dog again.`;
  return makePdf(Array.from({ length: pages }, (_, page) => linesPage(...Array.from({ length: LINES_PER_PAGE }, (_, line) => sentence(page + 1, line + 1)))));
}

/**
 * A review of 12 categories whose explanations add up to `targetBytes` (one sentence each
 * for 0). `shape` "sections": headings, paragraphs and lists, as reviews come; "paragraph":
 * the same amount of text as one paragraph per category, which shows what the number of
 * top-level pieces costs the renderer.
 */
function reviewAnswer(targetBytes: number, shape: 'sections' | 'paragraph' = 'sections'): Record<string, unknown> {
  const names = Array.from({ length: CATEGORIES }, (_, i) => `Category ${i + 1}`);
  const perCategory = Math.max(1, Math.floor(targetBytes / CATEGORIES));
  const block = (i: number) =>
    shape === 'sections'
      ? `### Point ${i}\n\nThe sentence in paragraph ${i} has **a dangling modifier** and a comma splice; see \`however\` and the list below.\n\n- first remark about word choice\n- second remark about *tone*\n\n`
      : `Point ${i}: the sentence in paragraph ${i} has **a dangling modifier** and a comma splice; see \`however\`, word choice and *tone*. `;
  const explanation = () => {
    let text = '';
    for (let i = 1; text.length < perCategory; i++) text += block(i);
    return text;
  };
  const answer: Record<string, unknown> = { ordered_keys: names };
  for (const [i, name] of names.entries()) answer[name] = { Grade: `${(i % 10) + 1}/10`, ExplanationOfGrade: targetBytes > 0 ? explanation() : 'Fine.' };
  return answer;
}

async function openTool(tool: 'Rephra' | 'Lintra'): Promise<{ app: OpenedApp; page: Page }> {
  const app = await openApp({ path: '/', width: 850, height: 850, storage: SIGNED_IN });
  app.page.on('dialog', (dialog) => void dialog.accept());
  await app.page.getByRole('button', { name: tool, exact: true }).click();
  await app.page.getByRole('heading', { name: tool, level: 1 }).waitFor();
  return { app, page: app.page };
}

const button = (page: Page, name: string) => page.getByRole('button', { name, exact: true });

/** Watches the main thread: long tasks as the engine reports them, and the widest gap between 4 ms timer ticks. */
async function startWatching(page: Page) {
  await page.evaluate(() => {
    const state = { longest: 0, widestGap: 0, last: performance.now(), on: true };
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) state.longest = Math.max(state.longest, entry.duration);
    }).observe({ type: 'longtask' });
    const tick = () => {
      const now = performance.now();
      state.widestGap = Math.max(state.widestGap, now - state.last);
      state.last = now;
      if (state.on) setTimeout(tick, 4);
    };
    tick();
    (window as unknown as { __watch: typeof state }).__watch = state;
  });
}

async function stopWatching(page: Page): Promise<{ longest: number; widestGap: number }> {
  return page.evaluate(() => {
    const state = (window as unknown as { __watch: { longest: number; widestGap: number; on: boolean } }).__watch;
    state.on = false;
    return { longest: state.longest, widestGap: state.widestGap };
  });
}

interface ExtractionRun {
  ms: number;
  longest: number;
  widestGap: number;
}

async function extractionRuns(bytes: Uint8Array, name: string): Promise<{ first: ExtractionRun; warm: ExtractionRun[] }> {
  const { app, page } = await openTool('Rephra');
  try {
    await button(page, 'Upload File').click();
    await page.getByTestId('file-picker').setInputFiles({ name, mimeType: 'application/pdf', buffer: Buffer.from(bytes) });
    const runs: ExtractionRun[] = [];
    for (let run = 0; run <= RUNS; run++) {
      const before = app.service.requestsTo('POST', '/api/quick_rewrite_jr').length;
      await startWatching(page);
      const started = performance.now();
      await button(page, 'Submit File').click();
      while (app.service.requestsTo('POST', '/api/quick_rewrite_jr').length === before) await new Promise((r) => setTimeout(r, 2));
      const took = performance.now() - started;
      const watched = await stopWatching(page);
      runs.push({ ms: took, ...watched });
      await button(page, 'Done').click();
      await button(page, 'Upload File').click();
    }
    const [first, ...warm] = runs;
    return { first, warm };
  } finally {
    await app.close();
  }
}

interface DrawingRun {
  ms: number;
  longest: number;
  widestGap: number;
}

/** From the answer's arrival (resource timing) to the first painted frame with the cards, and the main thread meanwhile. */
async function reviewDrawing(answer: Record<string, unknown>): Promise<DrawingRun[]> {
  const { app, page } = await openTool('Lintra');
  app.service.handle('POST', '/api/quick_proof', () => ({ json: answer }));
  try {
    const runs: DrawingRun[] = [];
    for (let run = 0; run <= RUNS; run++) {
      await button(page, 'Paste Text').click();
      await page.getByLabel('Paste your text content').fill('Some text to proofread.');
      await page.evaluate(() => {
        performance.clearResourceTimings();
        const w = window as unknown as { __painted: Promise<number> };
        w.__painted = new Promise((resolve) => {
          const observer = new MutationObserver(() => {
            if (!document.querySelector('[data-testid="review-card"]')) return;
            observer.disconnect();
            // The frame after the one that lays the cards out has painted them.
            requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now())));
          });
          observer.observe(document.body, { childList: true, subtree: true });
        });
      });
      await startWatching(page);
      await button(page, 'Proofread Text').click();
      const took = await page.evaluate(async () => {
        const painted = await (window as unknown as { __painted: Promise<number> }).__painted;
        const [entry] = performance.getEntriesByType('resource').filter((e) => e.name.endsWith('/api/quick_proof'));
        return painted - entry.responseEnd;
      });
      const watched = await stopWatching(page);
      if (run > 0) runs.push({ ms: took, ...watched });
      await button(page, 'Done').click();
    }
    return runs;
  } finally {
    await app.close();
  }
}

async function main() {
  const release = await holdRunLock();
  try {
    const big = await textPdf(PDF_PAGES);
    const small = await textPdf(1);
    const floor = await extractionRuns(small, 'one page.pdf');
    const full = await extractionRuns(big, 'two hundred pages.pdf');
    const fullMs = median(full.warm.map((run) => run.ms));
    const floorMs = median(floor.warm.map((run) => run.ms));
    const longest = Math.max(...full.warm.map((run) => run.longest), full.first.longest);
    const widestGap = Math.max(...full.warm.map((run) => run.widestGap));
    console.log(`PDF text extraction, ${PDF_PAGES} pages of ${LINES_PER_PAGE} lines (${(big.length / 1024).toFixed(0)} KB), Chromium, median of ${RUNS}:`);
    console.log(`  file chosen → request sent: ${ms(fullMs)} (${(PDF_PAGES / (fullMs / 1000)).toFixed(0)} pages/s); first use, library and worker fetched: ${ms(full.first.ms)}`);
    console.log(`  floor, one page: ${ms(floorMs)}; ratio ${(fullMs / floorMs).toFixed(1)}×; per extra page ${ms((fullMs - floorMs) / (PDF_PAGES - 1))}`);
    console.log(`  main thread during extraction: longest reported task ${longest > 0 ? ms(longest) : `none over ${LONG_TASK_MS} ms`}, widest gap between 4 ms ticks ${ms(widestGap)} (floor ${ms(Math.max(...floor.warm.map((run) => run.widestGap)))})`);
    // Judged on the engine's own task accounting; the timer gaps also count time the
    // machine's other work took from the browser, so they are shown for reference only.
    console.log(`  goal no task over ${LONG_TASK_MS} ms: ${longest <= LONG_TASK_MS ? 'met' : 'NOT met'}`);

    const bigAnswer = reviewAnswer(REVIEW_BYTES);
    const bigRuns = await reviewDrawing(bigAnswer);
    const bigDraw = median(bigRuns.map((run) => run.ms));
    const smallDraw = median((await reviewDrawing(reviewAnswer(0))).map((run) => run.ms));
    console.log(`Proofreading review, ${CATEGORIES} categories, ${(JSON.stringify(bigAnswer).length / 1024).toFixed(0)} KB answer, answer arrived → cards painted, median of ${RUNS}:`);
    const flatDraw = median((await reviewDrawing(reviewAnswer(REVIEW_BYTES, 'paragraph'))).map((run) => run.ms));
    console.log(`  ${ms(bigDraw)}; floor (${CATEGORIES} one-sentence categories) ${ms(smallDraw)}; ratio ${(bigDraw / smallDraw).toFixed(1)}×`);
    console.log(`  the same bytes as one paragraph per category: ${ms(flatDraw)} (ratio to floor ${(flatDraw / smallDraw).toFixed(1)}×)`);
    const longestDraw = Math.max(...bigRuns.map((run) => run.longest));
    console.log(`  main thread while the 50 KB review is drawn: longest reported task ${longestDraw > 0 ? ms(longestDraw) : `none over ${LONG_TASK_MS} ms`}, widest gap between 4 ms ticks ${ms(Math.max(...bigRuns.map((run) => run.widestGap)))}`);
  } finally {
    await stopAll();
    await release();
  }
}

void main();
