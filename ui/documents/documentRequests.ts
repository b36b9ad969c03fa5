// The requests of the Notara view. Each spells out its exact header set here, where it is
// sent; the callers judge the outcome.
import { accountHeader, endpoints, FW, JSON_CONTENT, serviceRequest, type ServiceOutcome } from '../foundation/api';
import type { SuggestionKind } from './suggestionText';

export type Source = 'Web' | 'App';

/** The document list, for the account stored at sign-in. */
export function requestDocumentList(storedAccountID: string): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.getNotes, { headers: { ...JSON_CONTENT, ...FW, ...accountHeader(storedAccountID) } });
}

/** Creates the document when the name is new, replaces its content otherwise. The answer body is not read. */
export function requestSaveDocument(accountID: string, name: string, content: string, source: Source): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.saveNote, {
    headers: { ...JSON_CONTENT, ...FW, ...accountHeader(accountID) },
    body: JSON.stringify({ NoteName: name, NoteContent: content, Source: source }),
    read: 'none',
  });
}

/**
 * Sentence or paragraph suggestions. The JSON text goes without a Content-Type header, so
 * the web view labels it text/plain;charset=UTF-8.
 */
export function requestSuggestions(kind: SuggestionKind, accountID: string, context: string, entireText: string, title: string): Promise<ServiceOutcome<unknown>> {
  if (kind === 'sentence') {
    return serviceRequest(endpoints.sentenceCompletions, {
      headers: { ...FW, ...accountHeader(accountID) },
      body: JSON.stringify({ CurrentSentence: context, EntireText: entireText, Title: title }),
    });
  }
  return serviceRequest(endpoints.paragraphCompletions, {
    headers: { ...FW, ...accountHeader(accountID) },
    body: JSON.stringify({ CurrentParagraph: context, EntireText: entireText, Title: title }),
  });
}

/** A new share id for a document. */
export function requestShareId(accountID: string, title: string, content: string, creationDate: string): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.createDocumentShareId, {
    headers: { ...JSON_CONTENT, ...FW, ...accountHeader(accountID) },
    body: JSON.stringify({ title, content, creation_date: creationDate }),
  });
}

/**
 * Sends a picture to be turned into a title and a note. No Content-Type of its own: the web
 * view sets multipart/form-data with its boundary.
 */
export function requestImageUpload(storedAccountID: string, file: File): Promise<ServiceOutcome<unknown>> {
  const form = new FormData();
  form.append('file', file, file.name);
  return serviceRequest(endpoints.handleUploads, { headers: { ...FW, ...accountHeader(storedAccountID) }, body: form });
}
