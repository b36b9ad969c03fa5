import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// Page end-to-end tests: a real Chromium against the built pages in out/, a fake
// Service API and a stand-in for the desktop host. Node environment, no jsdom setup.
// The app server and the fake service listen on fixed ports, so files run one at a time.
export default defineConfig({
  test: {
    root: fileURLToPath(new URL('../..', import.meta.url)),
    include: ['tests/e2e/**/*.e2e.test.ts'],
    environment: 'node',
    globals: true,
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // One e2e run at a time on this machine (shared fixed ports).
    globalSetup: ['tests/e2e/harness/runLock.ts'],
    setupFiles: ['tests/e2e/harness/stopAfterFile.ts'],
  },
});
