// What the fake Service API records and what a handler may answer.

export interface RecordedRequest {
  method: string;
  /** The path without query string, e.g. "/api/user". */
  path: string;
  /** The request target as sent (path and query). */
  url: string;
  /** Header names in lower case; repeated headers joined with ", ". */
  headers: Record<string, string>;
  body: Buffer;
  /** The body as UTF-8 text. */
  text(): string;
  /** The body parsed as JSON (throws when it is not JSON). */
  json<T = unknown>(): T;
  /** The body parsed as a multipart or url-encoded form, using the request's Content-Type. */
  formData(): Promise<FormData>;
}

export interface PreflightRequest {
  path: string;
  origin: string | undefined;
  requestMethod: string | undefined;
  /** The Access-Control-Request-Headers value as sent (lower case, comma separated). */
  requestHeaders: string | undefined;
  headers: Record<string, string>;
}

export type AnswerHeaders = Record<string, string>;

/** A whole answer at once: `json` is sent as application/json, `text` as text/plain. */
export interface PlainAnswer {
  status?: number;
  json?: unknown;
  text?: string;
  headers?: AnswerHeaders;
}

/** A chunked answer: each chunk written and flushed on its own, `delayMs` (20) apart. */
export interface StreamAnswer {
  status?: number;
  chunks: (string | Buffer)[];
  delayMs?: number;
  headers?: AnswerHeaders;
  /** Drop the connection after the last chunk instead of ending the body. */
  destroyAfter?: boolean;
}

/** Never answer (the request stays pending until the test ends). */
export interface HangAnswer {
  hang: true;
}

/** Destroy the socket without answering. */
export interface DestroyAnswer {
  destroy: true;
}

export type Answer = PlainAnswer | StreamAnswer | HangAnswer | DestroyAnswer;

export type Handler = (request: RecordedRequest) => Answer | Promise<Answer>;
