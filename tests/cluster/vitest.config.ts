import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// Checks of two zandel-service instances behind HAProxy, started by tests/cluster/run.sh
// (which passes their addresses, process ids and logs in ZANDEL_CLUSTER_* settings).
export default defineConfig({
  test: {
    root: fileURLToPath(new URL('../..', import.meta.url)),
    include: ['tests/cluster/**/*.cluster.test.ts'],
    environment: 'node',
    globals: true,
    fileParallelism: false,
    testTimeout: 60_000,
  },
});
