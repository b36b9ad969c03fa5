import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { BUILD_HINT, OUT_DIR, SERVICE_ORIGIN } from './origins';

/**
 * Fails unless out/ holds pages built for the e2e run: index.html exists and the
 * scripts carry the fake service's address as their service base URL.
 */
export function assertPagesBuiltForE2e(): void {
  if (!existsSync(resolve(OUT_DIR, 'index.html'))) throw new Error(`out/index.html is missing: ${BUILD_HINT}`);
  const assets = resolve(OUT_DIR, 'assets');
  const scripts = existsSync(assets) ? readdirSync(assets).filter((name) => name.endsWith('.js')) : [];
  const pointsAtFake = scripts.some((name) => readFileSync(resolve(assets, name), 'utf8').includes(SERVICE_ORIGIN));
  if (!pointsAtFake) throw new Error(`out/ was built for another service address: ${BUILD_HINT}`);
}
