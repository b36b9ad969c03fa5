// Test helpers of the hub: a fake service that records every request exactly as sent.
import { configure } from '@testing-library/react';
import { http, type HttpResponseResolver } from 'msw';
import { server, SERVICE } from '../test/server';

export interface SentRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  /**
   * The body as text (JSON text bodies), or null for multipart and empty bodies. jsdom's
   * files do not survive Node's multipart encoder, so tests read a form as handed to fetch.
   */
  text: string | null;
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
      const bodyText = multipart ? null : await request.clone().text();
      sent.push({ method: request.method, path, headers, text: bodyText === '' ? null : bodyText });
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

/**
 * The machine's two cores are shared with builds: give waits and tests room, so a slow
 * moment (the evaluator's first load, a busy renderer) is not taken for a fault.
 */
export function allowForBusyMachine(): void {
  configure({ asyncUtilTimeout: 5000 });
  vi.setConfig({ testTimeout: 30_000 });
}
