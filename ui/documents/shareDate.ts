import type { DocumentRecord } from './documentRecord';

/**
 * The creation date sent with a share: the one the caller gives (a card's `Created`), else
 * the `Created` of the first listed document of that name, else now.
 */
export function shareCreationDate(given: string | undefined, documents: readonly DocumentRecord[], name: string, now: Date = new Date()): string {
  if (given !== undefined) return given;
  const listed = documents.find((document) => document.Name === name)?.Created;
  return listed ?? now.toISOString();
}
