import { createServer, type Server } from 'node:http';
import { readFile } from 'node:fs/promises';
import { statSync } from 'node:fs';
import { resolve, sep } from 'node:path';
import { contentTypeFor, findAsset, requestPath } from './assetLookup';
import { APP_PORT, OUT_DIR } from './origins';
import { closeServer, listenOn } from './serverLifecycle';

function isRegularFile(absolute: string): boolean {
  try {
    return statSync(absolute).isFile();
  } catch {
    return false;
  }
}

/** Serves out/ (or another page build folder) at the app origin with the shell's lookup. */
export class AppServer {
  private server: Server | null = null;

  constructor(private readonly root: string = OUT_DIR) {}

  async start(): Promise<void> {
    if (this.server) return;
    const server = createServer((request, response) => {
      void this.answer(request.method ?? 'GET', request.url ?? '/').then(
        ({ status, headers, body }) => {
          response.writeHead(status, headers);
          response.end(request.method === 'HEAD' ? undefined : body);
        },
        (error: unknown) => {
          response.writeHead(500, { 'Content-Type': 'text/plain; charset=utf-8' });
          response.end(String(error));
        },
      );
    });
    await listenOn(server, APP_PORT, 'app server');
    this.server = server;
  }

  async stop(): Promise<void> {
    const server = this.server;
    this.server = null;
    if (server) await closeServer(server);
  }

  private async answer(method: string, target: string) {
    // No caching: every test sees the files as they are on disk now.
    const common = { 'Cache-Control': 'no-store' };
    if (method !== 'GET' && method !== 'HEAD') {
      return { status: 405, headers: { ...common, Allow: 'GET, HEAD' }, body: Buffer.alloc(0) };
    }
    const inOut = (relative: string) => {
      const absolute = resolve(this.root, relative);
      return absolute.startsWith(this.root + sep) && isRegularFile(absolute);
    };
    const found = findAsset(requestPath(target), inOut);
    if (!found) {
      return { status: 404, headers: { ...common, 'Content-Type': 'text/plain; charset=utf-8' }, body: Buffer.from('Not found') };
    }
    const absolute = resolve(this.root, found);
    const body = await readFile(absolute);
    return { status: 200, headers: { ...common, 'Content-Type': contentTypeFor(found) }, body };
  }
}
