// Submitting from the picker: the text each screen sends, or null (with the user told
// why) when there is nothing to send.
import { logFailure, showMessage } from '../../foundation/notify';
import type { DocumentRecord } from '../shared/documentRecords';
import { readFileText } from './readFileText';
import { chosenDocumentContent } from './sourceRules';
import type { TextSource } from './useTextSource';

export async function obtainText(source: TextSource, documents: readonly DocumentRecord[]): Promise<string | null> {
  switch (source.screen) {
    case 'paste':
      // Sent exactly as typed, blanks included.
      return source.pastedText;
    case 'upload': {
      if (!source.chosenFile) return null;
      try {
        return await readFileText(source.chosenFile);
      } catch (error) {
        logFailure('Error reading file', error);
        showMessage('Could not read the file.');
        return null;
      }
    }
    case 'select': {
      const content = chosenDocumentContent(documents, source.chosenDocument);
      if (content === null) showMessage('Document content not found.');
      return content;
    }
    default:
      return null;
  }
}
