import { execFile } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import type { TestProject } from 'vitest/node';
import { removeFolder, temporaryFolder } from './localService';
import { LOCAL_PAGE_SETTINGS, SERVICE_ORIGIN } from './origins';

declare module 'vitest' {
  export interface ProvidedContext {
    /** The folder of this run's own page build. */
    pagesDir: string;
  }
}

const repoRoot = resolve(import.meta.dirname, '../../..');

/** True when the folder holds a page build whose scripts call `origin`. */
function pagesPointAt(folder: string, origin: string): boolean {
  const assets = join(folder, 'assets');
  if (!existsSync(join(folder, 'index.html')) || !existsSync(assets)) return false;
  return readdirSync(assets).some((name) => name.endsWith('.js') && readFileSync(join(assets, name), 'utf8').includes(origin));
}

/**
 * Builds the pages for the real service into a private temporary folder, so the shared
 * out/ (built for the fake service) is left alone. ZANDEL_E2E_SERVICE_PAGES may name a
 * folder built the same way before, to skip the build.
 */
export default async function buildPages(project: TestProject): Promise<() => void> {
  const given = process.env.ZANDEL_E2E_SERVICE_PAGES;
  if (given) {
    if (!pagesPointAt(given, SERVICE_ORIGIN)) throw new Error(`${given} holds no page build for ${SERVICE_ORIGIN}`);
    project.provide('pagesDir', resolve(given));
    return () => undefined;
  }
  const folder = temporaryFolder('zandel-e2e-service-pages-');
  const run = promisify(execFile);
  await run('npx', ['vite', 'build', '--outDir', folder, '--emptyOutDir', '--logLevel', 'warn'], {
    cwd: repoRoot,
    env: { ...process.env, ...LOCAL_PAGE_SETTINGS },
    maxBuffer: 16 * 1024 * 1024,
  });
  if (!pagesPointAt(folder, SERVICE_ORIGIN)) throw new Error(`the page build in ${folder} does not call ${SERVICE_ORIGIN}`);
  project.provide('pagesDir', folder);
  return () => removeFolder(folder);
}
