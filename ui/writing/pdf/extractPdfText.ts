// The PDF text extractor of the upload screen. The reader library is fetched on first
// use, not when the page starts, and parses in a background worker whose script is one
// of the page assets, so a large file does not block the page.
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url';
import { readPdfText, type PdfReaderLibrary } from './readPdfText';

let library: Promise<PdfReaderLibrary> | null = null;

function loadLibrary(): Promise<PdfReaderLibrary> {
  library ??= import('pdfjs-dist').then(
    (pdfjs): PdfReaderLibrary => {
      pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;
      return pdfjs;
    },
    (error: unknown) => {
      // A failed fetch is tried again on the next use.
      library = null;
      throw error;
    },
  );
  return library;
}

/** The text of a PDF file: its pages in order, each ending with a line break. */
export async function extractPdfText(file: Blob): Promise<string> {
  const pdfjs = await loadLibrary();
  const bytes = new Uint8Array(await file.arrayBuffer());
  return readPdfText(pdfjs, bytes);
}
