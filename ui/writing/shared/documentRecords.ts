// The user's stored documents as the writing tools read them from the list answer.
import { answerObject } from '../../foundation/api';

export interface DocumentRecord {
  Name: string;
  Content: string;
  Created: string;
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/** The records of a list answer's `Notes`; a missing or malformed list is an empty one. */
export function documentsFromAnswer(body: unknown): DocumentRecord[] {
  const notes = answerObject(body)?.Notes;
  if (!Array.isArray(notes)) return [];
  return notes.flatMap((note: unknown) => {
    const record = answerObject(note);
    return record ? [{ Name: text(record.Name), Content: text(record.Content), Created: text(record.Created) }] : [];
  });
}
