// The rules of the text-source picker that need no screen: which files go to the PDF
// reader, how a file's size is shown, and which stored document's content is sent.
import type { DocumentRecord } from '../shared/documentRecords';

/** PDF files are recognised by ".pdf" anywhere in the name, exactly in lower case ("a.pdf.txt" counts, "A.PDF" does not). */
export function isPdfName(fileName: string): boolean {
  return fileName.includes('.pdf');
}

/** A file's size as the upload card shows it: kilobytes with two decimals, e.g. "1.50 KB". */
export function fileSizeText(bytes: number): string {
  return `${(bytes / 1024).toFixed(2)} KB`;
}

/** The paste screen sends only a text with something besides blanks in it. */
export function hasText(text: string): boolean {
  return text.trim() !== '';
}

/**
 * The content sent for a chosen document name: that of the first record with the name.
 * Null when no record has it or its content is empty.
 */
export function chosenDocumentContent(documents: readonly DocumentRecord[], chosenName: string | null): string | null {
  if (chosenName === null) return null;
  const record = documents.find((document) => document.Name === chosenName);
  return record && record.Content !== '' ? record.Content : null;
}
