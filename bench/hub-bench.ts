// Speed and size figures of the Vizora hub, measured in Chromium (real layout):
//   - calculator: one keystroke to its result line once the evaluator is loaded, beside a
//     floor (the same keystroke echoed without evaluation), and the evaluator's first load;
//   - the first page's script bytes, without the hub, with the hub opened, and after the
//     first evaluation;
//   - the snapshot answer: a 20 KB Markdown-with-math answer streamed in 500 chunks, one
//     re-render (rewrites + renderer + layout) per chunk, beside a floor (the same text put
//     into a plain text box with layout).
//
//   npx jiti bench/hub-bench.ts
//
// The pages are built into a temporary folder (the shared out/ is left alone) and served
// to Chromium from memory; Service API requests get small fixed answers.
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync, statSync } from 'node:fs';
import { extname, join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { chromium, type Page, type Route } from 'playwright-core';
import { build, type InlineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { resolveSettings } from '../settings.config';

const repo = resolve(import.meta.dirname, '..');
const FRAME_MS = 16.7;
const CHUNK_COUNT = 500;
const ANSWER_BYTES = 20_000;
const KEYSTROKES = 200;
const FIRST_LOADS = 5;

const CONTENT_TYPES: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

function baseConfig(outDir: string): InlineConfig {
  return {
    configFile: false,
    root: resolve(repo, 'ui'),
    publicDir: resolve(repo, 'assets'),
    base: '/',
    logLevel: 'error',
    mode: 'production',
    plugins: [react(), tailwindcss()],
    define: { __ZANDEL_SETTINGS__: JSON.stringify(resolveSettings(process.env)), 'process.env.NODE_ENV': '"production"' },
    build: { outDir, emptyOutDir: true, target: 'es2022', assetsInlineLimit: 0, chunkSizeWarningLimit: 5000 },
  };
}

/** Serves a folder on a made-up origin; unknown paths get index.html, like the app. */
async function serveFolder(page: Page, origin: string, folder: string, extra: (route: Route, path: string) => boolean = () => false) {
  await page.route(`${origin}/**`, async (route) => {
    const path = decodeURIComponent(new URL(route.request().url()).pathname);
    if (extra(route, path)) return;
    let file = join(folder, path);
    if (!existsSync(file) || statSync(file).isDirectory()) file = join(folder, 'index.html');
    await route.fulfill({ status: 200, body: readFileSync(file), contentType: CONTENT_TYPES[extname(file)] ?? 'application/octet-stream' });
  });
}

// ---- the answer ---------------------------------------------------------------------

const section = (i: number) => `## Step ${i}: the quadratic case

Given \\(a x^2 + b x + c = 0\\) with $a \\neq 0$, the roots are
\\[
x_{1,2} = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}
\\]
so for $a = ${i}$ (and so \\(b = -3\\)) the discriminant is (x \\cdot y = ${i}) and
\\begin{align*} \\Delta &= 9 - 4 \\cdot ${i} \\end{align*}

- **Case 1:** $\\Delta > 0$ gives two real roots, e.g. $\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}$.
- **Case 2:** $\\Delta = 0$ gives one root; see [the notes](https://example.com/notes/${i}).

`;

function buildAnswer(): string {
  let answer = '';
  for (let i = 1; answer.length < ANSWER_BYTES; i++) answer += section(i);
  return answer;
}

// ---- in-page micro benchmarks ---------------------------------------------------------

const BENCH_ENTRY = `
import { createElement, useState } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { AnswerMarkdown } from ${JSON.stringify(resolve(repo, 'ui/hub/snapshot/AnswerMarkdown.tsx'))};
import { rewriteAnswer } from ${JSON.stringify(resolve(repo, 'ui/hub/snapshot/answerRewrites.ts'))};
import { Markdown } from ${JSON.stringify(resolve(repo, 'ui/foundation/render/index.ts'))};
import { Calculator } from ${JSON.stringify(resolve(repo, 'ui/hub/calculator/Calculator.tsx'))};
import { useCalculator } from ${JSON.stringify(resolve(repo, 'ui/hub/calculator/useCalculator.ts'))};
import { loadEvaluator } from ${JSON.stringify(resolve(repo, 'ui/hub/calculator/evaluate.ts'))};

const box = document.getElementById('root');
const root = createRoot(box);
const layout = () => document.body.getBoundingClientRect().height;

function Echo() {
  const [text, setText] = useState('');
  return createElement('div', null,
    createElement('input', { 'aria-label': 'Echo', value: text, onChange: (e) => setText(e.target.value) }),
    createElement('p', { 'data-testid': 'calculator-result' }, text === '' ? '' : '= ' + text));
}

window.bench = {
  renderAnswer(text) { flushSync(() => root.render(createElement(AnswerMarkdown, { text }))); return layout(); },
  renderRewritten(text) { flushSync(() => root.render(createElement(Markdown, { text, variant: 'math' }))); return layout(); },
  rewrite(text) { return rewriteAnswer(text); },
  formulas() { return document.querySelectorAll('.katex').length; },
  renderPlain(text) { flushSync(() => root.render(createElement('pre', { style: { whiteSpace: 'pre-wrap' } }, text))); return layout(); },
  showCalculator() { flushSync(() => root.render(createElement(() => createElement(Calculator, useCalculator())))); },
  showEcho() { flushSync(() => root.render(createElement(Echo))); },
  loadEvaluator: async () => { const t = performance.now(); await loadEvaluator(); return performance.now() - t; },
  clear() { flushSync(() => root.render(null)); },
};
`;

async function buildBenchBundle(outDir: string): Promise<void> {
  const entry = join(outDir, '..', 'hub-bench-entry.tsx');
  mkdirSync(join(outDir, '..'), { recursive: true });
  writeFileSync(entry, BENCH_ENTRY);
  writeFileSync(
    join(outDir, '..', 'index.html'),
    '<!doctype html><html><head><meta charset="utf-8"></head><body style="width:800px"><div id="root"></div><script type="module" src="./hub-bench-entry.tsx"></script></body></html>',
  );
  const config = baseConfig(outDir);
  await build({ ...config, root: join(outDir, '..'), publicDir: false, plugins: [react()] });
}

function summary(samples: number[]) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  return { median: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1]! };
}
const ms = (value: number) => `${value.toFixed(2)} ms`;

/** Types one character at a time; each keystroke's time runs until its result line has changed and been laid out. */
async function keystrokes(page: Page): Promise<number[]> {
  return page.evaluate(async (count) => {
    const input = document.querySelector('input')!;
    const result = document.querySelector('[data-testid="calculator-result"]')!;
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    const times: number[] = [];
    let text = '';
    for (let i = 0; i < count; i++) {
      // Each keystroke changes the result: the sum only grows, and restarts from 1.
      text = i % 20 === 0 ? '1' : `${text}+${(i % 9) + 1}`;
      const before = result.textContent;
      const changed = new Promise<void>((done) => {
        const watch = new MutationObserver(() => {
          if (result.textContent !== before) {
            watch.disconnect();
            done();
          }
        });
        watch.observe(result, { childList: true, characterData: true, subtree: true });
      });
      const start = performance.now();
      setValue.call(input, text);
      input.dispatchEvent(new Event('input', { bubbles: true }));
      await changed;
      document.body.getBoundingClientRect();
      times.push(performance.now() - start);
    }
    return times;
  }, KEYSTROKES);
}

async function main() {
  // Under node_modules, so the bench's own entry resolves the app's packages.
  const cache = join(repo, 'node_modules', '.cache');
  mkdirSync(cache, { recursive: true });
  const work = mkdtempSync(join(cache, 'hub-bench-'));
  const pagesDir = join(work, 'pages');
  const benchDir = join(work, 'bench', 'dist');
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
  try {
    await build(baseConfig(pagesDir));
    await buildBenchBundle(benchDir);

    // ---- first page's scripts -------------------------------------------------------
    const context = await browser.newContext({ viewport: { width: 850, height: 850 } });
    const page = await context.newPage();
    const origin = 'http://zandel.bench';
    const scripts = new Map<string, number>();
    page.on('requestfinished', (request) => {
      const path = new URL(request.url()).pathname;
      if (request.url().startsWith(origin) && path.endsWith('.js')) scripts.set(path, gzipSync(readFileSync(join(pagesDir, path))).length);
    });
    const answers: Record<string, unknown> = {
      '/api/user': { UserInfo: { AccountID: 'bench', Username: 'Bench', Email: 'bench@example.com' } },
      '/api/get_credit_usage_history': { CurrentWeek: 'w', CreditUsageHistory: { w: [{ name: 'Mon', usage: 1 }] } },
      '/api/vizora/get_stock_info': { StockInfo: [] },
    };
    await page.route(/\/api\//, (route) =>
      route.fulfill({ status: 200, contentType: 'application/json', headers: { 'Access-Control-Allow-Origin': '*' }, body: JSON.stringify(answers[new URL(route.request().url()).pathname] ?? {}) }),
    );
    await serveFolder(page, origin, pagesDir);
    await page.addInitScript(() => {
      if (location.origin === 'http://zandel.bench') {
        Object.entries({ logged_in: 'true', account_id: 'bench', username: 'Bench', email: 'bench@example.com' }).forEach(([k, v]) => localStorage.setItem(k, v));
      }
    });
    await page.goto(`${origin}/`);
    await page.getByRole('button', { name: 'Vizora', exact: true }).waitFor();
    await page.waitForLoadState('networkidle');
    const total = () => [...scripts.values()].reduce((sum, size) => sum + size, 0);
    const firstPage = total();
    const firstCount = scripts.size;
    await page.getByRole('button', { name: 'Vizora', exact: true }).click();
    await page.getByRole('heading', { name: 'VIZORA' }).waitFor();
    await page.waitForLoadState('networkidle');
    const withHub = total();
    const evaluatorBefore = [...scripts.keys()].some((path) => path.includes('mathEvaluator'));
    await page.getByLabel('Calculator').fill('1+1');
    await page.getByText('= 2', { exact: true }).waitFor();
    const afterEvaluation = total();
    const evaluatorChunk = [...scripts.entries()].find(([path]) => path.includes('mathEvaluator'));
    await context.close();

    console.log('first page scripts (gzip):');
    console.log(`  dashboard, hub not opened:  ${(firstPage / 1024).toFixed(1)} kB in ${firstCount} files`);
    console.log(`  hub opened:                 ${(withHub / 1024).toFixed(1)} kB (+${((withHub - firstPage) / 1024).toFixed(1)} kB), evaluator loaded: ${evaluatorBefore ? 'yes' : 'no'}`);
    console.log(`  after the first evaluation: ${(afterEvaluation / 1024).toFixed(1)} kB (evaluator chunk ${evaluatorChunk ? (evaluatorChunk[1] / 1024).toFixed(1) : '?'} kB)`);

    // ---- calculator and answer micro benchmarks ---------------------------------------
    const benchContext = await browser.newContext({ viewport: { width: 850, height: 850 } });
    const benchOrigin = 'http://hub.bench';
    const loads: number[] = [];
    for (let i = 0; i < FIRST_LOADS; i++) {
      const fresh = await benchContext.newPage();
      await serveFolder(fresh, benchOrigin, benchDir);
      await fresh.goto(`${benchOrigin}/`);
      await fresh.waitForFunction(() => 'bench' in window);
      loads.push(await fresh.evaluate(() => (window as unknown as { bench: { loadEvaluator(): Promise<number> } }).bench.loadEvaluator()));
      await fresh.close();
    }
    const bench = await benchContext.newPage();
    await serveFolder(bench, benchOrigin, benchDir);
    await bench.goto(`${benchOrigin}/`);
    await bench.waitForFunction(() => 'bench' in window);
    type Bench = { bench: Record<string, (text?: string) => unknown> };
    await bench.evaluate(() => (window as unknown as Bench).bench.showEcho!());
    await keystrokes(bench);
    const echo = summary(await keystrokes(bench));
    await bench.evaluate(() => (window as unknown as Bench).bench.loadEvaluator!());
    await bench.evaluate(() => (window as unknown as Bench).bench.showCalculator!());
    await keystrokes(bench); // warm-up
    const keys = summary(await keystrokes(bench));
    const load = summary(loads);
    console.log('calculator:');
    console.log(`  evaluator first load:       median ${ms(load.median)}, max ${ms(load.max)} (${FIRST_LOADS} fresh pages, served from memory)`);
    console.log(`  keystroke → result line:    median ${ms(keys.median)}, p95 ${ms(keys.p95)}, max ${ms(keys.max)} (${KEYSTROKES} keystrokes)`);
    console.log(`  floor (echo, no evaluation): median ${ms(echo.median)}, p95 ${ms(echo.p95)}; ratio ${(keys.median / echo.median).toFixed(2)}× median`);
    console.log(`  goal one frame (${FRAME_MS} ms): ${keys.p95 < FRAME_MS ? 'met' : 'NOT met'} (p95)`);

    const answer = buildAnswer();
    const size = Math.ceil(answer.length / CHUNK_COUNT);
    const chunks = Array.from({ length: CHUNK_COUNT }, (_, i) => answer.slice(i * size, (i + 1) * size));
    const stream = (kind: 'renderAnswer' | 'renderRewritten' | 'renderPlain') =>
      bench.evaluate(
        ({ pieces, kind: which }) => {
          const api = (window as unknown as Bench).bench;
          api.clear!();
          const times: number[] = [];
          let text = '';
          for (const piece of pieces) {
            text += piece;
            const start = performance.now();
            api[which]!(text);
            times.push(performance.now() - start);
          }
          return times;
        },
        { pieces: chunks, kind },
      );
    await stream('renderAnswer'); // warm-up
    const rendered = summary(await stream('renderAnswer'));
    const formulas = await bench.evaluate(() => (window as unknown as Bench).bench.formulas!());
    // The renderer alone on the already rewritten chunks: what the rewrites add is the difference.
    const rewrittenChunks = await bench.evaluate((pieces) => {
      const api = (window as unknown as Bench).bench;
      let text = '';
      return pieces.map((piece) => String(api.rewrite!((text += piece))));
    }, chunks);
    const rendererOnly = summary(
      await bench.evaluate((texts) => {
        const api = (window as unknown as Bench).bench;
        api.clear!();
        return texts.map((text) => {
          const start = performance.now();
          api.renderRewritten!(text);
          return performance.now() - start;
        });
      }, rewrittenChunks),
    );
    const plain = summary(await stream('renderPlain'));
    console.log('snapshot answer:');
    console.log(`  ${answer.length} characters in ${CHUNK_COUNT} chunks; re-render after each (rewrites + Markdown + math + layout)`);
    console.log(`  one re-render:              median ${ms(rendered.median)}, p95 ${ms(rendered.p95)}, max ${ms(rendered.max)}`);
    console.log(`  renderer alone (no rewrites): median ${ms(rendererOnly.median)}, p95 ${ms(rendererOnly.p95)}`);
    console.log(`  floor (plain text box):     median ${ms(plain.median)}, p95 ${ms(plain.p95)}; ratio ${(rendered.median / plain.median).toFixed(1)}× median`);
    console.log(`  goal one frame (${FRAME_MS} ms): ${rendered.p95 < FRAME_MS ? 'met' : 'NOT met'} (p95); ${formulas} formulas on screen at the end`);
    await benchContext.close();
  } finally {
    await browser.close();
    rmSync(work, { recursive: true, force: true });
  }
}

void main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
