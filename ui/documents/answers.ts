// Reading the members this view needs from the Service API's answers. Each throws when
// the answer is not what the view relies on, so the caller's failure path runs.

/** The texts of a suggestions answer's array member (`PossiblePhrases` or `PossibleCompletions`). */
export function suggestionsFromAnswer(body: unknown, member: 'PossiblePhrases' | 'PossibleCompletions'): string[] {
  const list = memberOf(body, member);
  if (!Array.isArray(list)) throw new Error(`Answer has no ${member}`);
  return list.map((item) => (typeof item === 'string' ? item : String(item)));
}

/** The share id of a share answer; missing or empty is "Invalid response format". */
export function shareIdFromAnswer(body: unknown): string {
  const id = memberOf(body, 'DocumentShareID');
  if (typeof id !== 'string' || id === '') throw new Error('Invalid response format');
  return id;
}

export interface ImportedNote {
  title: string;
  notes: string;
}

/** `Title` and `Notes` of the first element of an import answer's `Data`. */
export function importedNoteFromAnswer(body: unknown): ImportedNote {
  const data = memberOf(body, 'Data');
  if (!Array.isArray(data) || data.length === 0) throw new Error('Import answer has no Data');
  const first: unknown = data[0];
  const title = memberOf(first, 'Title');
  const notes = memberOf(first, 'Notes');
  // A document needs a name; a picture the service read no text from gives an empty note.
  if (typeof title !== 'string' || title === '') throw new Error('Import answer has no Title');
  return { title, notes: typeof notes === 'string' ? notes : '' };
}

function memberOf(body: unknown, name: string): unknown {
  return typeof body === 'object' && body !== null && !Array.isArray(body) ? (body as Record<string, unknown>)[name] : undefined;
}
