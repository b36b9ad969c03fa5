// Shared by the streaming benches: builds a small page around a bench entry module with
// the app's own build settings (production React, Tailwind, KaTeX fonts), serves it to
// Debian's Chromium from memory, and summarises timings.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { extname, join, resolve } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { build } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { resolveSettings } from '../settings.config';

export const repo = resolve(import.meta.dirname, '..');

const CONTENT_TYPES: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.woff2': 'font/woff2',
};

export interface BenchPage {
  page: Page;
  browser: Browser;
  close(): Promise<void>;
}

export interface BuiltBenchPage {
  /** The built page: index.html and its assets. */
  outDir: string;
  /** Removes the build. */
  remove(): void;
}

/**
 * Builds `entrySource` (a module that sets `window.bench`) into a static page with the
 * app's build settings, for any browser to open.
 */
export async function buildBenchPage(name: string, entrySource: string): Promise<BuiltBenchPage> {
  // Under node_modules, so the entry resolves the app's packages.
  const cache = join(repo, 'node_modules', '.cache');
  mkdirSync(cache, { recursive: true });
  const work = mkdtempSync(join(cache, `${name}-`));
  writeFileSync(join(work, 'entry.tsx'), entrySource);
  writeFileSync(
    join(work, 'index.html'),
    '<!doctype html><html><head><meta charset="utf-8"></head><body><div id="root"></div><script type="module" src="./entry.tsx"></script></body></html>',
  );
  const outDir = join(work, 'dist');
  const remove = () => rmSync(work, { recursive: true, force: true });
  try {
    await build({
      configFile: false,
      root: work,
      publicDir: false,
      base: '/',
      logLevel: 'error',
      mode: 'production',
      plugins: [react(), tailwindcss()],
      define: { __ZANDEL_SETTINGS__: JSON.stringify(resolveSettings(process.env)), 'process.env.NODE_ENV': '"production"' },
      build: { outDir, emptyOutDir: true, target: 'es2022', assetsInlineLimit: 0, chunkSizeWarningLimit: 10000 },
    });
  } catch (error) {
    remove();
    throw error;
  }
  return { outDir, remove };
}

/** The file of a built page that answers `path` (index.html for anything unknown) and its type. */
export function benchPageFile(outDir: string, path: string): { body: Buffer; contentType: string } {
  let file = join(outDir, path);
  if (!existsSync(file) || statSync(file).isDirectory()) file = join(outDir, 'index.html');
  return { body: readFileSync(file), contentType: CONTENT_TYPES[extname(file)] ?? 'application/octet-stream' };
}

/**
 * Builds `entrySource` (a module that sets `window.bench`) into a page, opens it in
 * Chromium at 850 × 850 and waits for `window.bench`.
 */
export async function openBenchPage(name: string, entrySource: string): Promise<BenchPage> {
  const built = await buildBenchPage(name, entrySource);
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--enable-precise-memory-info'],
  });
  const context = await browser.newContext({ viewport: { width: 850, height: 850 } });
  const page = await context.newPage();
  const origin = `http://${name}.bench`;
  await page.route(`${origin}/**`, async (route) => {
    const path = decodeURIComponent(new URL(route.request().url()).pathname);
    const { body, contentType } = benchPageFile(built.outDir, path);
    await route.fulfill({ status: 200, body, contentType });
  });
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => 'bench' in window);
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  return {
    page,
    browser,
    async close() {
      await browser.close();
      built.remove();
    },
  };
}

export interface Summary {
  median: number;
  p95: number;
  max: number;
}

export function summary(samples: number[]): Summary {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
  return { median: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1] ?? NaN };
}

export const ms = (value: number) => `${value.toFixed(2)} ms`;
export const ratio = (value: number, floor: number) => `${(value / floor).toFixed(2)}×`;
