// The text of an uploaded file: PDFs through the PDF text extractor, anything else read
// whole as UTF-8 text.
import { extractPdfText } from '../pdf/extractPdfText';
import { isPdfName } from './sourceRules';

export async function readFileText(file: File): Promise<string> {
  if (isPdfName(file.name)) return extractPdfText(file);
  return file.text();
}
