// The document record as the Service API lists it, and the reading of a list answer.

export interface DocumentRecord {
  /** The document's name and its only identity on the client. */
  Name: string;
  /** The Markdown source; may be empty. */
  Content: string;
  /** Creation date-time; may be missing on records the service sends. */
  Created?: string;
}

/**
 * The documents of a list answer, in the service's order. A missing `Notes` member is an
 * empty list; an answer that is not a JSON object, or whose `Notes` is not an array, is
 * not the expected answer and throws.
 */
export function documentsFromAnswer(body: unknown): DocumentRecord[] {
  if (typeof body !== 'object' || body === null || Array.isArray(body)) throw new Error('Unexpected notes answer');
  const notes = (body as { Notes?: unknown }).Notes;
  if (notes === undefined || notes === null) return [];
  if (!Array.isArray(notes)) throw new Error('Unexpected notes answer');
  return notes.map(recordFrom);
}

function recordFrom(item: unknown): DocumentRecord {
  const fields = typeof item === 'object' && item !== null ? (item as Record<string, unknown>) : {};
  return {
    Name: textOf(fields.Name),
    Content: textOf(fields.Content),
    Created: typeof fields.Created === 'string' ? fields.Created : undefined,
  };
}

function textOf(value: unknown): string {
  if (typeof value === 'string') return value;
  return value === undefined || value === null ? '' : String(value);
}

/** Now as ISO 8601 in UTC with milliseconds, the date of records the client makes. */
export function nowAsRecordDate(now: Date = new Date()): string {
  return now.toISOString();
}
