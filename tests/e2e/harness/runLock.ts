import { createServer, type Server } from 'node:net';

// Several people share this machine and every e2e run needs the same fixed ports.
// A run holds this lock port for its whole duration; a second run waits for it
// instead of failing on a busy port. The port frees itself if a run crashes.
const LOCK_PORT = 47899;
const WAIT_LIMIT_MS = 15 * 60_000;

function tryListen(): Promise<Server | null> {
  return new Promise((resolvePromise) => {
    const server = createServer();
    server.once('error', () => resolvePromise(null));
    server.listen(LOCK_PORT, '127.0.0.1', () => resolvePromise(server));
  });
}

export default async function holdRunLock(): Promise<() => Promise<void>> {
  const started = Date.now();
  let told = false;
  for (;;) {
    const server = await tryListen();
    if (server) {
      server.unref();
      return () => new Promise((resolvePromise) => server.close(() => resolvePromise()));
    }
    if (Date.now() - started > WAIT_LIMIT_MS) {
      throw new Error(`another e2e run has held port ${LOCK_PORT} for ${WAIT_LIMIT_MS / 60_000} minutes`);
    }
    if (!told) {
      told = true;
      console.log('e2e: another e2e run is in progress on this machine; waiting for it to finish...');
    }
    await new Promise((resolvePromise) => setTimeout(resolvePromise, 1000));
  }
}
