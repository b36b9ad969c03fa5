import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';

// The real app under Xvfb, driven by WebKitWebDriver (see harness.ts).
export default defineConfig({
  test: {
    root: resolve(import.meta.dirname, '../..'),
    include: ['tests/app/**/*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 60000,
    hookTimeout: 60000,
  },
});
