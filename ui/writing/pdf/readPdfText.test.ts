// The extractor's joining rule on real PDFs, read by the reader library's Node build (the
// page uses the browser build with its worker; the parsing and the text items are the same).
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { beforeAll, describe, expect, it } from 'vitest';
import { THREE_PAGES, THREE_PAGES_TEXT, linesPage, makeLockedPdf, makePdf } from '../testing/samplePdfs';
import { readPdfText, type PdfReaderLibrary } from './readPdfText';

let library: PdfReaderLibrary;

beforeAll(async () => {
  // The library expects Node 22; this is the one piece it misses on Node 20.
  if (!('withResolvers' in Promise)) {
    Object.assign(Promise, {
      withResolvers<T>() {
        let resolve!: (value: T) => void;
        let reject!: (reason?: unknown) => void;
        const promise = new Promise<T>((yes, no) => {
          resolve = yes;
          reject = no;
        });
        return { promise, resolve, reject };
      },
    });
  }
  const pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');
  pdfjs.GlobalWorkerOptions.workerSrc = pathToFileURL(resolve('node_modules/pdfjs-dist/legacy/build/pdf.worker.mjs')).href;
  library = pdfjs;
});

const textOf = async (pages: Parameters<typeof makePdf>[0]) => readPdfText(library, await makePdf(pages));

describe('PDF text', () => {
  it.each([
    ['one page of one line', [linesPage('Hello world')], 'Hello world\n'],
    ['three pages, in order, each ending with a line break', THREE_PAGES, THREE_PAGES_TEXT],
    ['an empty page between two pages', [linesPage('before'), [], linesPage('after')], 'before\n\nafter\n'],
    ['an empty last page', [linesPage('only'), []], 'only\n\n'],
    // The reader delivers the wide gap between two runs on one line as an item of its own.
    ['a page of two text runs on one line', [[{ text: 'left', x: 40, y: 700 }, { text: 'right', x: 400, y: 700 }]], 'left   right\n'],
  ])('%s', async (_case, pages, expected) => {
    expect(await textOf(pages)).toBe(expected);
  });

  it.each([
    ['a password-locked PDF', 'PasswordException', () => makeLockedPdf()],
    ['a PDF cut short', 'InvalidPDFException', async () => (await makePdf(THREE_PAGES)).slice(0, 700)],
    ['a text file', 'InvalidPDFException', async () => new TextEncoder().encode('just some text, not a PDF')],
  ])('rejects %s', async (_case, errorName, bytes) => {
    await expect(readPdfText(library, await bytes())).rejects.toMatchObject({ name: errorName });
  });
});
