import { createServer, type IncomingHttpHeaders, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { Socket } from 'node:net';
import { defaultAnswers } from './defaultAnswers';
import { SERVICE_PORT } from './origins';
import { closeServer, listenOn } from './serverLifecycle';
import type { Answer, AnswerHeaders, Handler, PreflightRequest, RecordedRequest, StreamAnswer } from './serviceTypes';

function lowerCaseHeaders(headers: IncomingHttpHeaders): Record<string, string> {
  const result: Record<string, string> = {};
  for (const [name, value] of Object.entries(headers)) {
    if (value !== undefined) result[name.toLowerCase()] = Array.isArray(value) ? value.join(', ') : value;
  }
  return result;
}

function readBody(request: IncomingMessage): Promise<Buffer> {
  return new Promise((resolvePromise, reject) => {
    const parts: Buffer[] = [];
    request.on('data', (part: Buffer) => parts.push(part));
    request.on('end', () => resolvePromise(Buffer.concat(parts)));
    request.on('error', reject);
  });
}

function recordOf(method: string, url: string, headers: Record<string, string>, body: Buffer): RecordedRequest {
  return {
    method,
    path: url.split('?')[0],
    url,
    headers,
    body,
    text: () => body.toString('utf8'),
    json: <T,>() => JSON.parse(body.toString('utf8')) as T,
    formData: () => {
      const contentType = headers['content-type'] ?? '';
      return new Response(new Uint8Array(body), { headers: { 'content-type': contentType } }).formData();
    },
  };
}

const sleep = (ms: number) => new Promise((resolvePromise) => setTimeout(resolvePromise, ms));

interface Waiter {
  method: string;
  path: string;
  resolve: (request: RecordedRequest) => void;
}

/**
 * A stand-in for the remote Service API over real HTTP, answering the pages'
 * cross-origin requests like the real service: preflights pass for any header set,
 * every answer names the caller's origin as allowed.
 */
export class FakeService {
  /** Every request except preflights, in arrival order (recorded once its body arrived). */
  readonly requests: RecordedRequest[] = [];
  /** The CORS preflights (OPTIONS with Access-Control-Request-Method). */
  readonly preflights: PreflightRequest[] = [];

  private readonly handlers = new Map<string, Handler>();
  private readonly openSockets = new Set<Socket>();
  private waiters: Waiter[] = [];
  private server: Server | null = null;

  async start(): Promise<void> {
    if (this.server) return;
    const server = createServer((request, response) => {
      void this.serve(request, response).catch((error: unknown) => {
        console.error('fake service: answering failed:', error);
        if (!response.headersSent) response.writeHead(500);
        response.end();
      });
    });
    server.on('connection', (socket) => {
      socket.setNoDelay(true);
      this.openSockets.add(socket);
      socket.on('close', () => this.openSockets.delete(socket));
    });
    await listenOn(server, SERVICE_PORT, 'fake service');
    this.server = server;
  }

  async stop(): Promise<void> {
    const server = this.server;
    this.server = null;
    this.dropOpenConnections();
    if (server) await closeServer(server);
  }

  /** Answers `method path` with `handler` from now on (the latest registration wins). */
  handle(method: string, path: string, handler: Handler): void {
    this.handlers.set(`${method.toUpperCase()} ${path}`, handler);
  }

  /** Forgets handlers, records and waiters, and drops connections still open (hanging answers). */
  reset(): void {
    this.handlers.clear();
    this.requests.length = 0;
    this.preflights.length = 0;
    this.waiters = [];
    this.dropOpenConnections();
  }

  /** The recorded requests to `method path`, in arrival order. */
  requestsTo(method: string, path: string): RecordedRequest[] {
    return this.requests.filter((request) => request.method === method.toUpperCase() && request.path === path);
  }

  /**
   * The first recorded request to `method path`; if none has arrived yet, the next one
   * to arrive. Rejects after `timeoutMs`.
   */
  waitForRequest(method: string, path: string, timeoutMs = 10_000): Promise<RecordedRequest> {
    const upper = method.toUpperCase();
    const already = this.requestsTo(upper, path)[0];
    if (already) return Promise.resolve(already);
    return new Promise((resolvePromise, reject) => {
      const waiter: Waiter = {
        method: upper,
        path,
        resolve: (request) => {
          clearTimeout(timer);
          resolvePromise(request);
        },
      };
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((other) => other !== waiter);
        const seen = this.requests.map((request) => `${request.method} ${request.path}`).join(', ') || 'none';
        reject(new Error(`no ${upper} ${path} within ${timeoutMs} ms (requests so far: ${seen})`));
      }, timeoutMs);
      this.waiters.push(waiter);
    });
  }

  private dropOpenConnections(): void {
    for (const socket of this.openSockets) socket.destroy();
    this.openSockets.clear();
  }

  private corsHeaders(origin: string | undefined): AnswerHeaders {
    return origin ? { 'Access-Control-Allow-Origin': origin, Vary: 'Origin' } : {};
  }

  private async serve(request: IncomingMessage, response: ServerResponse): Promise<void> {
    const method = (request.method ?? 'GET').toUpperCase();
    const url = request.url ?? '/';
    const headers = lowerCaseHeaders(request.headers);
    const body = await readBody(request);

    if (method === 'OPTIONS' && headers['access-control-request-method'] !== undefined) {
      this.preflights.push({
        path: url.split('?')[0],
        origin: headers.origin,
        requestMethod: headers['access-control-request-method'],
        requestHeaders: headers['access-control-request-headers'],
        headers,
      });
      const allowHeaders = headers['access-control-request-headers'];
      response.writeHead(204, {
        ...this.corsHeaders(headers.origin),
        'Access-Control-Allow-Methods': 'GET, POST',
        ...(allowHeaders ? { 'Access-Control-Allow-Headers': allowHeaders } : {}),
        'Access-Control-Max-Age': '0',
      });
      response.end();
      return;
    }

    const recorded = recordOf(method, url, headers, body);
    this.requests.push(recorded);
    const matching = this.waiters.filter((waiter) => waiter.method === method && waiter.path === recorded.path);
    this.waiters = this.waiters.filter((waiter) => !matching.includes(waiter));
    for (const waiter of matching) waiter.resolve(recorded);

    const key = `${method} ${recorded.path}`;
    const handler = this.handlers.get(key) ?? defaultAnswers[key];
    let answer: Answer;
    if (!handler) {
      answer = { status: 404, json: { Error: `no such endpoint: ${key}` } };
    } else {
      try {
        answer = await handler(recorded);
      } catch (error) {
        console.error(`fake service: handler for ${key} threw:`, error);
        answer = { status: 500, json: { Error: String(error) } };
      }
    }
    await this.send(response, answer, this.corsHeaders(headers.origin));
  }

  private async send(response: ServerResponse, answer: Answer, cors: AnswerHeaders): Promise<void> {
    if ('hang' in answer) return;
    if ('destroy' in answer) {
      response.socket?.destroy();
      return;
    }
    if ('chunks' in answer) {
      await this.sendChunks(response, answer, cors);
      return;
    }
    let body: Buffer = Buffer.alloc(0);
    let contentType: string | undefined;
    if (answer.json !== undefined) {
      body = Buffer.from(JSON.stringify(answer.json));
      contentType = 'application/json';
    } else if (answer.text !== undefined) {
      body = Buffer.from(answer.text);
      contentType = 'text/plain; charset=utf-8';
    }
    response.writeHead(answer.status ?? 200, {
      ...cors,
      ...(contentType ? { 'Content-Type': contentType } : {}),
      'Content-Length': String(body.length),
      ...answer.headers,
    });
    response.end(body);
  }

  private async sendChunks(response: ServerResponse, answer: StreamAnswer, cors: AnswerHeaders): Promise<void> {
    const delayMs = answer.delayMs ?? 20;
    // No Content-Length: node sends the body with chunked transfer encoding.
    response.writeHead(answer.status ?? 200, {
      ...cors,
      'Content-Type': 'text/plain; charset=utf-8',
      'Cache-Control': 'no-cache',
      ...answer.headers,
    });
    response.flushHeaders();
    for (const [index, chunk] of answer.chunks.entries()) {
      if (index > 0) await sleep(delayMs);
      if (response.destroyed) return;
      response.write(chunk);
    }
    if (answer.destroyAfter) {
      await sleep(delayMs);
      response.socket?.destroy();
      return;
    }
    response.end();
  }
}
