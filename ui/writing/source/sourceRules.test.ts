import { describe, expect, it } from 'vitest';
import { chosenDocumentContent, fileSizeText, hasText, isPdfName } from './sourceRules';

describe('which files go to the PDF reader', () => {
  it.each([
    ['report.pdf', true],
    ['notes.pdf.txt', true],
    ['my.pdfs/notes', true],
    ['a.pdfx', true],
    ['REPORT.PDF', false],
    ['report.Pdf', false],
    ['report.txt', false],
    ['pdf', false],
    ['report_pdf.txt', false],
  ])('%s → %s', (name, expected) => {
    expect(isPdfName(name)).toBe(expected);
  });
});

describe('file size text', () => {
  it.each([
    [0, '0.00 KB'],
    [1, '0.00 KB'],
    [512, '0.50 KB'],
    [1024, '1.00 KB'],
    [1536, '1.50 KB'],
    [1_048_576, '1024.00 KB'],
    [10_000, '9.77 KB'],
  ])('%i bytes → %s', (bytes, expected) => {
    expect(fileSizeText(bytes)).toBe(expected);
  });
});

describe('paste screen', () => {
  it.each([
    ['', false],
    ['   ', false],
    [' \n\t ', false],
    ['  a  ', true],
  ])('%j can be sent: %s', (text, expected) => {
    expect(hasText(text)).toBe(expected);
  });
});

describe('content of the chosen document', () => {
  const documents = [
    { Name: 'Plan', Content: 'first plan', Created: '' },
    { Name: 'Empty', Content: '', Created: '' },
    { Name: 'Plan', Content: 'second plan', Created: '' },
  ];

  it.each([
    ['the first of two same-named documents', 'Plan', 'first plan'],
    ['a document with empty content', 'Empty', null],
    ['a name no longer in the list', 'Gone', null],
    ['no choice', null, null],
  ])('%s', (_case, name, expected) => {
    expect(chosenDocumentContent(documents, name)).toBe(expected);
  });
});
