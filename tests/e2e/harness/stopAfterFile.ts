import { afterAll } from 'vitest';
import { stopAll } from './index';

// The servers listen on fixed ports: free them (and close the browser) at the end of
// every test file, so the next file can start its own.
afterAll(async () => {
  await stopAll();
});
