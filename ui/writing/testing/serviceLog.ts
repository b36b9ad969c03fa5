// Records the Service API requests a component test makes, with their exact headers and body.
import { http, HttpResponse, type JsonBodyType } from 'msw';
import { server, SERVICE } from '../../test/server';

export interface SeenRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: string;
}

type Answer = JsonBodyType | { status: number } | (() => Response | Promise<Response>);

/** Answers `method path` with a JSON body, a bare status or a response of its own, and records each request. */
export function answer(method: 'get' | 'post', path: string, reply: Answer, seen: SeenRequest[] = []): SeenRequest[] {
  server.use(
    http[method](`${SERVICE}${path}`, async ({ request }) => {
      seen.push({ method: request.method, path, headers: Object.fromEntries(request.headers), body: await request.text() });
      if (typeof reply === 'function') return reply();
      if (reply && typeof reply === 'object' && 'status' in reply && Object.keys(reply).length === 1) {
        return new HttpResponse(null, { status: Number(reply.status) });
      }
      return HttpResponse.json(reply);
    }),
  );
  return seen;
}
