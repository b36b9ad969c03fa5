// Submitting from the picker: the text each screen sends, or why there is none.
import type { DocumentRecord } from '../shared/documentRecords';
import { readFileText } from './readFileText';
import { chosenDocumentContent } from './sourceRules';
import type { TextSource } from './useTextSource';

export type ObtainedText =
  | { kind: 'text'; text: string }
  /** Nothing to send and nothing to say (no file chosen). */
  | { kind: 'nothing' }
  | { kind: 'unreadableFile'; error: unknown }
  | { kind: 'documentNotFound' };

export async function obtainText(source: TextSource, documents: readonly DocumentRecord[]): Promise<ObtainedText> {
  switch (source.screen) {
    case 'paste':
      // Sent exactly as typed, blanks included.
      return { kind: 'text', text: source.pastedText };
    case 'upload': {
      if (!source.chosenFile) return { kind: 'nothing' };
      try {
        return { kind: 'text', text: await readFileText(source.chosenFile) };
      } catch (error) {
        return { kind: 'unreadableFile', error };
      }
    }
    case 'select': {
      const content = chosenDocumentContent(documents, source.chosenDocument);
      return content === null ? { kind: 'documentNotFound' } : { kind: 'text', text: content };
    }
    default:
      return { kind: 'nothing' };
  }
}
