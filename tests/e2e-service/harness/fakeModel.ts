import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { closeServer } from '../../e2e/harness/serverLifecycle';

/** One request the service made to the model. */
export interface ModelRequest {
  path: string;
  authorization: string | undefined;
  body: {
    model?: string;
    stream?: boolean;
    messages?: { role: string; content: unknown }[];
    response_format?: unknown;
  };
}

/** What the fake model says: streamed pieces for a streamed request, else one JSON text. */
export interface ModelScript {
  streamPieces: string[];
  /** The message content of a non-streamed answer (e.g. a JSON document as text). */
  jsonAnswer: string;
  /** Pause between streamed chunks. */
  delayMs: number;
}

export const DEFAULT_MODEL_PIECES = ['Hello', ' from the', ' fake', ' model.'];

async function readBody(request: IncomingMessage): Promise<string> {
  const chunks: Buffer[] = [];
  for await (const chunk of request) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks).toString('utf8');
}

/**
 * An OpenAI-compatible chat-completions endpoint on a free loopback port: streamed
 * requests get server-sent-event chunks with `choices[0].delta.content`, others one
 * JSON answer with `choices[0].message.content`.
 */
export class FakeModel {
  readonly requests: ModelRequest[] = [];
  script: ModelScript = { streamPieces: DEFAULT_MODEL_PIECES, jsonAnswer: '{}', delayMs: 10 };
  private server: Server | null = null;
  private port = 0;

  /** The base the service is given as ZANDEL_LLM_BASE_URL. */
  get baseUrl(): string {
    return `http://127.0.0.1:${this.port}/v1`;
  }

  /** Listens on `port` (0: any free one). */
  async start(port = 0): Promise<void> {
    if (this.server) return;
    const server = createServer((request, response) => {
      void this.answer(request, response);
    });
    await new Promise<void>((resolvePromise) => server.listen(port, '127.0.0.1', resolvePromise));
    this.port = (server.address() as AddressInfo).port;
    this.server = server;
  }

  async stop(): Promise<void> {
    const server = this.server;
    this.server = null;
    if (server) await closeServer(server);
  }

  private async answer(request: IncomingMessage, response: ServerResponse): Promise<void> {
    const text = await readBody(request);
    if (request.method !== 'POST' || request.url !== '/v1/chat/completions') {
      response.writeHead(404, { 'Content-Type': 'application/json' });
      response.write(JSON.stringify({ error: { message: `no route ${request.method} ${request.url}` } }));
      response.end();
      return;
    }
    const body = JSON.parse(text) as ModelRequest['body'];
    this.requests.push({ path: request.url, authorization: request.headers.authorization, body });
    if (!body.stream) {
      response.writeHead(200, { 'Content-Type': 'application/json' });
      response.write(JSON.stringify({ id: 'cmpl-1', object: 'chat.completion', choices: [{ index: 0, message: { role: 'assistant', content: this.script.jsonAnswer }, finish_reason: 'stop' }] }));
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' });
    for (const piece of this.script.streamPieces) {
      const chunk = { id: 'cmpl-1', object: 'chat.completion.chunk', choices: [{ index: 0, delta: { content: piece }, finish_reason: null }] };
      response.write(`data: ${JSON.stringify(chunk)}\n\n`);
      await new Promise((resolvePromise) => setTimeout(resolvePromise, this.script.delayMs));
    }
    response.write(`data: ${JSON.stringify({ id: 'cmpl-1', object: 'chat.completion.chunk', choices: [{ index: 0, delta: {}, finish_reason: 'stop' }] })}\n\n`);
    response.write('data: [DONE]\n\n');
    response.end();
  }
}
