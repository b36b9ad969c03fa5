import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The pages in Chromium against the real zandel-service (fresh data folder per file)
// and a fake OpenAI-compatible model. The pages are built for the service into a
// private folder first; the ports are the e2e layer's, so the same machine-wide lock
// applies and files run one at a time.
export default defineConfig({
  test: {
    root: fileURLToPath(new URL('../..', import.meta.url)),
    include: ['tests/e2e-service/**/*.e2e.test.ts'],
    environment: 'node',
    globals: true,
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 120_000,
    globalSetup: ['tests/e2e-service/harness/buildPages.ts', 'tests/e2e/harness/runLock.ts'],
  },
});
