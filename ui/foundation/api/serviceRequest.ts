// The one way the pages call the Service API. It sends one request exactly as the caller
// describes it (no header of its own, no retry, no time limit) and judges the answer:
//   - sent and answered 200–299  → { kind: 'success' } with the body read as asked;
//   - answered with another status → { kind: 'refused' } with the status (body unread,
//     the response is there for the few callers that read it);
//   - not sent, not answered, or a success body that cannot be read as asked
//     → { kind: 'failed' } with the error.
import { settings } from '../platform/settings';
import type { Endpoint } from './endpoints';

export type ServiceOutcome<T> =
  | { kind: 'success'; status: number; body: T; response: Response }
  | { kind: 'refused'; status: number; response: Response }
  | { kind: 'failed'; error: unknown };

/** How a success's body is read: parsed JSON, text, not at all (the caller streams it), or ignored. */
export type BodyReading = 'json' | 'text' | 'stream' | 'none';

export interface ServiceRequestInit {
  /** Exactly the headers the request's index row lists. */
  headers?: Record<string, string>;
  /** JSON text (JSON.stringify) or form data; none for header-only requests. */
  body?: string | FormData | Blob;
  /** Default 'json'. */
  read?: BodyReading;
  signal?: AbortSignal;
}

/** The address of a Service API path such as "/api/user". */
export function serviceUrl(path: string): string {
  return settings.serviceBaseUrl + path;
}

export async function serviceRequest<T = unknown>(endpoint: Endpoint, init: ServiceRequestInit = {}): Promise<ServiceOutcome<T>> {
  let response: Response;
  try {
    response = await fetch(serviceUrl(endpoint.path), {
      method: endpoint.method,
      headers: init.headers,
      body: init.body,
      signal: init.signal,
    });
  } catch (error) {
    return { kind: 'failed', error };
  }
  if (response.status < 200 || response.status > 299) return { kind: 'refused', status: response.status, response };
  try {
    const reading = init.read ?? 'json';
    let body: unknown;
    if (reading === 'json') body = await response.json();
    else if (reading === 'text') body = await response.text();
    else body = undefined;
    return { kind: 'success', status: response.status, body: body as T, response };
  } catch (error) {
    return { kind: 'failed', error };
  }
}

/** The members of a JSON answer, or null when the answer is not an object. */
export function answerObject(body: unknown): Record<string, unknown> | null {
  return typeof body === 'object' && body !== null && !Array.isArray(body) ? (body as Record<string, unknown>) : null;
}

/**
 * The error behind an outcome that is not a success, for callers whose refusal and
 * failure take the same path: the failure's own error, or one naming the refused status.
 */
export function outcomeError(outcome: ServiceOutcome<unknown>): unknown {
  if (outcome.kind === 'failed') return outcome.error;
  return new Error(`Refused with status ${outcome.status}`);
}
