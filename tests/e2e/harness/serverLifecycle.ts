import type { Server } from 'node:http';

// A port held by a program that is just ending frees itself within seconds.
const BUSY_PORT_WAIT_MS = 20_000;

function listenOnce(server: Server, port: number): Promise<NodeJS.ErrnoException | null> {
  return new Promise((resolvePromise) => {
    const onError = (error: NodeJS.ErrnoException) => resolvePromise(error);
    server.once('error', onError);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', onError);
      resolvePromise(null);
    });
  });
}

/**
 * Listens on 127.0.0.1:port, waiting a little while the port is still in use; a port that
 * stays in use gets a message that says which server.
 */
export async function listenOn(server: Server, port: number, name: string): Promise<void> {
  const deadline = Date.now() + BUSY_PORT_WAIT_MS;
  for (;;) {
    const error = await listenOnce(server, port);
    if (!error) return;
    if (error.code !== 'EADDRINUSE') throw error;
    if (Date.now() > deadline) {
      throw new Error(`${name}: port ${port} is in use (another e2e run, or a server left running?)`);
    }
    await new Promise((resolvePromise) => setTimeout(resolvePromise, 500));
  }
}

/** Closes the server and every open connection, kept-alive ones included. */
export function closeServer(server: Server): Promise<void> {
  return new Promise((resolvePromise) => {
    server.close(() => resolvePromise());
    server.closeAllConnections();
  });
}
