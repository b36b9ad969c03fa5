// Reads the text of a PDF with a given PDF reader library. The page loads the library
// lazily (extractPdfText.ts); tests hand in the library's Node build.
import { pageText, type TextContentEntry } from './pageText';

/** The part of the PDF reader's interface this file uses. */
export interface PdfReaderLibrary {
  getDocument(source: { data: Uint8Array }): PdfLoadingTask;
}

interface PdfLoadingTask {
  promise: Promise<PdfDocument>;
  destroy(): Promise<void>;
}

interface PdfDocument {
  numPages: number;
  getPage(pageNumber: number): Promise<{ getTextContent(): Promise<{ items: TextContentEntry[] }> }>;
}

/**
 * The pages' texts, first to last, each ending with a line break. Rejects when the bytes
 * are not a PDF the reader can open (not a PDF, cut short, or locked with a password).
 */
export async function readPdfText(library: PdfReaderLibrary, bytes: Uint8Array): Promise<string> {
  const task = library.getDocument({ data: bytes });
  try {
    const document = await task.promise;
    let text = '';
    for (let pageNumber = 1; pageNumber <= document.numPages; pageNumber++) {
      const page = await document.getPage(pageNumber);
      const content = await page.getTextContent();
      text += pageText(content.items);
    }
    return text;
  } finally {
    // Ends the worker's copy of the document whether or not it could be read.
    await task.destroy();
  }
}
