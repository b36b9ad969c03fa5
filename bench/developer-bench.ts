// Speed of the developer console in the real engine (Chromium, with layout and paint):
//   - the app list with 500 apps: first paint, and a switch of the list filter;
//   - the source viewer on a 200 KB Python file: time to the first highlighted paint (the
//     visible top of the file) and to the whole file highlighted.
// Each figure is printed beside a floor measured in the same run (the same amount of
// plain elements or text, painted without the app's components) and as a ratio to it.
//
//   npx jiti bench/developer-bench.ts
//
// Builds a small page with the console's own components (production React, the app's
// style sheet) into node_modules/.cache, serves it on a loopback port and drives Debian's
// Chromium through playwright-core. A paint is counted as done at the first task after
// the next animation frame.
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, resolve } from 'node:path';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { chromium } from 'playwright-core';
import { build } from 'vite';
import { settingDefaults } from '../settings.config';

const repoRoot = resolve(import.meta.dirname, '..');
const workDir = resolve(repoRoot, 'node_modules/.cache/developer-bench');
const APPS = 500;
const SOURCE_BYTES = 200 * 1024;
const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const GOAL_MS = 100;

const ENTRY = `
import { createElement, useState } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { AppListView } from '${repoRoot}/ui/developer/AppListView';
import { SourceSection } from '${repoRoot}/ui/developer/SourceSection';
import { SourceViewer } from '${repoRoot}/ui/foundation/render';
import '${repoRoot}/ui/foundation/ui/base.css';

const states = ['AUTHORIZED', 'PENDING', 'DENIED', 'TRUE', 'in_review'];
const apps = Array.from({ length: ${APPS} }, (_, i) => ({
  app_id: 'app-' + i.toString(16).padStart(8, '0'),
  app_name: 'application ' + i,
  author: 'author ' + (i % 17),
  desc: 'Description of app ' + i,
  authorized: states[i % states.length],
  app_status: i % 3 === 0 ? '' : 'LIVE',
  actions: Array.from({ length: i % 4 }, (_, k) => ({ entrypoint: 'run_' + k, createdAt: '2025-03-07T10:15:00Z', required_payload: [] })),
  source_code: '',
  frontend: i % 2 === 0 ? null : { app_name: 'application ' + i, authorized: states[(i + 1) % states.length], frontend_status: i % 5 === 0 ? 'NOT_LIVE' : 'LIVE', build_id: 'b' + i, frontend_path: 'p' + i },
}));

function pythonSource(bytes) {
  let text = '';
  for (let i = 0; text.length < bytes; i++) {
    text += '# Handler number ' + i + ' of the service\\n'
      + 'class Handler' + i + '(BaseHandler):\\n'
      + '    """Answers requests of kind ' + i + '."""\\n'
      + '    limit = ' + (i * 7) + '\\n\\n'
      + '    def handle(self, request, retries=3):\\n'
      + '        if request.get("kind") == "' + i + '" and retries > 0:\\n'
      + '            return {"status": "ok", "value": self.limit * 2.5, "items": [x for x in range(10)]}\\n'
      + '        raise ValueError(f"unknown kind {request!r}")\\n\\n';
  }
  return text.slice(0, bytes);
}
const source = pythonSource(${SOURCE_BYTES});

const host = document.getElementById('root');
let root = null;
function fresh() {
  root?.unmount();
  host.replaceChildren();
  root = createRoot(host);
  window.scrollTo(0, 0);
}
const painted = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
const until = async (ready) => { while (!ready()) await painted(); };

function BenchList() {
  const [filter, setFilter] = useState('all');
  return createElement(AppListView, { apps, loading: false, filter, onFilter: setFilter, onRefresh() {}, onSelect() {} });
}

function PlainList({ items }) {
  return createElement('ul', null, items.map((app) => createElement('li', { key: app.app_id },
    createElement('div', null, app.app_name), createElement('div', null, app.app_id), createElement('div', null, app.authorized))));
}

window.bench = {
  lines: source.split('\\n').length,
  async listFirstPaint() {
    fresh();
    await painted();
    const t0 = performance.now();
    flushSync(() => root.render(createElement(BenchList)));
    await painted();
    const ms = performance.now() - t0;
    await painted();
    this.activeRows = host.querySelectorAll('li').length;
    return { ms, rows: this.activeRows };
  },
  activeRows: 0,
  async listFilterSwitch() {
    const toggle = [...host.querySelectorAll('button')].find((b) => b.textContent === 'Pending/Dev');
    const back = [...host.querySelectorAll('button')].find((b) => b.textContent === 'Active');
    const t0 = performance.now();
    flushSync(() => toggle.click());
    await painted();
    const ms = performance.now() - t0;
    const firstRows = host.querySelectorAll('li').length;
    const rows = apps.length - this.activeRows;
    await until(() => host.querySelectorAll('li').length === rows);
    await painted();
    const all = performance.now() - t0;
    flushSync(() => back.click());
    await until(() => host.querySelectorAll('li').length === this.activeRows);
    await painted();
    return { ms, firstRows, rows, all };
  },
  async listFloor(count) {
    fresh();
    await painted();
    const t0 = performance.now();
    flushSync(() => root.render(createElement(PlainList, { items: apps.slice(0, count) })));
    await painted();
    return { ms: performance.now() - t0, rows: host.querySelectorAll('li').length };
  },
  async sourceSection() {
    fresh();
    await painted();
    const t0 = performance.now();
    flushSync(() => root.render(createElement(SourceSection, { source })));
    await painted();
    const first = performance.now() - t0;
    const firstRows = host.querySelectorAll('[data-line]').length;
    // A jump to the middle of the file: the lines there are highlighted and painted.
    const box = host.querySelector('[data-testid="long-source"]');
    const t1 = performance.now();
    box.scrollTop = box.scrollHeight / 2;
    await until(() => host.querySelector('[data-line="' + Math.floor(this.lines / 2) + '"]'));
    await painted();
    return { first, firstRows, jump: performance.now() - t1 };
  },
  async wholeSourceAtOnce() {
    fresh();
    await painted();
    const t0 = performance.now();
    flushSync(() => root.render(createElement(SourceViewer, { source, language: 'python' })));
    await painted();
    return { ms: performance.now() - t0 };
  },
  async plainText() {
    fresh();
    await painted();
    const t0 = performance.now();
    flushSync(() => root.render(createElement('pre', { style: { maxHeight: '500px', overflow: 'auto' } }, source)));
    await painted();
    return { ms: performance.now() - t0 };
  },
};
`;

const TYPES: Record<string, string> = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' };

async function buildPage(): Promise<string> {
  rmSync(workDir, { recursive: true, force: true });
  mkdirSync(workDir, { recursive: true });
  writeFileSync(join(workDir, 'index.html'), '<!doctype html><html><body style="background:#050505"><div id="root" style="width:850px"></div><script type="module" src="./entry.jsx"></script></body></html>');
  writeFileSync(join(workDir, 'entry.jsx'), ENTRY);
  const outDir = join(workDir, 'dist');
  await build({
    configFile: false,
    root: workDir,
    logLevel: 'error',
    plugins: [react(), tailwindcss()],
    define: { __ZANDEL_SETTINGS__: JSON.stringify(settingDefaults), 'process.env.NODE_ENV': '"production"' },
    build: { outDir, emptyOutDir: true, target: 'es2022' },
  });
  return outDir;
}

function serve(dir: string): Promise<{ server: Server; url: string }> {
  const server = createServer((request, response) => {
    const path = new URL(request.url ?? '/', 'http://x').pathname;
    const file = join(dir, path === '/' ? 'index.html' : path);
    if (!file.startsWith(dir)) return void response.writeHead(404).end();
    readFile(file).then(
      (data) => response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(data),
      () => response.writeHead(404).end(),
    );
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => {
    const address = server.address();
    done({ server, url: `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}/` });
  }));
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(1)} ms`;

async function main() {
  const dir = await buildPage();
  const { server, url } = await serve(dir);
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 850, height: 850 } });
    page.on('crash', () => console.error('the bench page crashed'));
    page.on('pageerror', (error) => console.error('page error:', error.message));
    await page.goto(url);
    await page.waitForFunction(() => 'bench' in window);
    type Bench = Record<string, (...args: unknown[]) => Promise<Record<string, number>>>;
    const run = async (name: string, ...args: unknown[]) =>
      page.evaluate(([fn, rest]) => (window as unknown as { bench: Bench }).bench[fn as string](...(rest as unknown[])), [name, args] as const);
    const repeat = async (name: string, ...args: unknown[]) => {
      await run(name, ...args); // warm-up
      const results: Record<string, number>[] = [];
      for (let i = 0; i < RUNS; i++) results.push(await run(name, ...args));
      return results;
    };

    const only = process.env.BENCH_ONLY;
    if (only !== 'source') {
    const first = await repeat('listFirstPaint');
    const switches: Record<string, number>[] = [];
    await run('listFirstPaint');
    for (let i = 0; i < RUNS; i++) switches.push(await run('listFilterSwitch'));
    const floor = await repeat('listFloor', first[0].rows);
    const switchFloor = await repeat('listFloor', switches[0].rows);
    const listFirst = median(first.map((r) => r.ms));
    const listFloor = median(floor.map((r) => r.ms));
    const switchMs = median(switches.map((r) => r.ms));
    const switchFloorMs = median(switchFloor.map((r) => r.ms));
    console.log(`app list, ${APPS} apps (${first[0].rows} rows under "Active"), median of ${RUNS} in Chromium:`);
    console.log(`  first paint:      ${ms(listFirst)}  (floor, ${first[0].rows} plain rows: ${ms(listFloor)}; ratio ${(listFirst / listFloor).toFixed(1)}×)`);
    const switchAll = median(switches.map((r) => r.all));
    console.log(`  filter switch to "Pending/Dev" (${switches[0].rows} rows): first ${switches[0].firstRows} rows painted ${ms(switchMs)}, all rows ${ms(switchAll)} (floor, ${switches[0].rows} plain rows: ${ms(switchFloorMs)}; ratios ${(switchMs / switchFloorMs).toFixed(1)}× and ${(switchAll / switchFloorMs).toFixed(1)}×)`);

    }
    if (only === 'list') return;
    const sections = await repeat('sourceSection');
    const plain = await repeat('plainText');
    const whole = await run('wholeSourceAtOnce'); // once: it takes seconds
    const firstPaint = median(sections.map((r) => r.first));
    const jump = median(sections.map((r) => r.jump));
    const plainMs = median(plain.map((r) => r.ms));
    const lines = await page.evaluate(() => (window as unknown as { bench: { lines: number } }).bench.lines);
    console.log(`source viewer, ${SOURCE_BYTES / 1024} KB of Python (${lines} lines), median of ${RUNS}:`);
    console.log(`  first highlighted paint (${sections[0].firstRows} rows drawn): ${ms(firstPaint)}  (floor, the plain text in a box: ${ms(plainMs)}; ratio ${(firstPaint / plainMs).toFixed(2)}×; goal ${GOAL_MS} ms: ${firstPaint < GOAL_MS ? 'met' : 'NOT met'})`);
    console.log(`  jump to the middle, highlighted and painted: ${ms(jump)}`);
    console.log(`  for comparison, the shared viewer drawing the whole file at once: ${ms(whole.ms)}`);
  } finally {
    await browser.close();
    server.close();
  }
}

void main();
