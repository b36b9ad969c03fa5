// PDFs made on the spot for the writing tools' tests and bench: each page is a list of
// text runs drawn at given places, so tests know exactly which text items a page holds.
import { PDFDocument, PDFHexString, StandardFonts } from 'pdf-lib';

export interface TextRun {
  text: string;
  x: number;
  y: number;
}

/** A page's runs; an empty list makes an empty page. */
export type SamplePage = TextRun[];

/** Runs one under the other on the left, one per line of text. */
export function linesPage(...lines: string[]): SamplePage {
  return lines.map((text, index) => ({ text, x: 40, y: 740 - index * 24 }));
}

export async function makePdf(pages: readonly SamplePage[]): Promise<Uint8Array> {
  const document = await PDFDocument.create();
  const font = await document.embedFont(StandardFonts.Helvetica);
  for (const runs of pages) {
    const page = document.addPage([595, 842]);
    for (const run of runs) page.drawText(run.text, { x: run.x, y: run.y, size: 12, font });
  }
  return document.save();
}

/** A PDF locked with a user password the reader does not know. */
export async function makeLockedPdf(): Promise<Uint8Array> {
  const document = await PDFDocument.create();
  const font = await document.embedFont(StandardFonts.Helvetica);
  document.addPage([595, 842]).drawText('secret', { x: 40, y: 740, size: 12, font });
  const context = document.context;
  const security = context.obj({
    Filter: 'Standard',
    V: 1,
    R: 2,
    P: -4,
    O: PDFHexString.of('11'.repeat(32)),
    U: PDFHexString.of('22'.repeat(32)),
  });
  context.trailerInfo.Encrypt = context.register(security);
  context.trailerInfo.ID = context.obj([PDFHexString.of('33'.repeat(16)), PDFHexString.of('33'.repeat(16))]);
  return document.save({ useObjectStreams: false });
}

/** The three-page PDF the end-to-end tests upload, and the text the extractor makes of it. */
export const THREE_PAGES = [linesPage('First page,', 'two lines.'), linesPage('Second page.'), linesPage('Third', 'and last.')];
export const THREE_PAGES_TEXT = 'First page, two lines.\nSecond page.\nThird and last.\n';
