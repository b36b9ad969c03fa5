// Test helpers of the hub: a fake service that records every request exactly as sent.
import { http, type HttpResponseResolver } from 'msw';
import { server, SERVICE } from '../test/server';

export interface SentRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  /** The body as text (JSON text bodies), or null for multipart and empty bodies. */
  text: string | null;
  form: FormData | null;
}

/** Answers "METHOD /path" with the handler and records every request to the service. */
export function recordService(answers: Record<string, HttpResponseResolver>): SentRequest[] {
  const sent: SentRequest[] = [];
  server.use(
    http.all(`${SERVICE}/*`, async ({ request, ...rest }) => {
      const path = new URL(request.url).pathname;
      const headers: Record<string, string> = {};
      request.headers.forEach((value, name) => {
        headers[name] = value;
      });
      const multipart = (headers['content-type'] ?? '').startsWith('multipart/form-data');
      const copy = request.clone();
      const form = multipart ? await copy.formData() : null;
      const bodyText = multipart ? null : await copy.text();
      sent.push({ method: request.method, path, headers, text: bodyText === '' ? null : bodyText, form });
      const answer = answers[`${request.method} ${path}`];
      if (!answer) throw new Error(`no answer for ${request.method} ${path}`);
      return answer({ request, ...rest });
    }),
  );
  return sent;
}

/** Collects the texts of blocking message boxes instead of showing them. */
export function collectMessages(): string[] {
  const messages: string[] = [];
  vi.spyOn(window, 'alert').mockImplementation((text) => void messages.push(String(text)));
  return messages;
}
