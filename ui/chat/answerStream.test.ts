import { AnswerStreamReader, appendPiece, pieceOfLine, readAnswer } from './answerStream';

const encode = (text: string) => new TextEncoder().encode(text);

/** The body cut into chunks at the given byte offsets. */
function cutAt(bytes: Uint8Array, offsets: number[]): Uint8Array[] {
  const chunks: Uint8Array[] = [];
  let start = 0;
  for (const end of [...offsets, bytes.length]) {
    chunks.push(bytes.slice(start, end));
    start = end;
  }
  return chunks;
}

describe('answer stream reader', () => {
  test.each([
    { name: 'pieces joined by one space, one leading', body: 'data: Hello\ndata: world\ndata: [DONE]\n', answer: ' Hello world' },
    { name: 'no extra space after a piece ending in a space', body: 'data: Hello \ndata:world\n', answer: ' Hello world' },
    { name: 'white space after the prefix is removed', body: 'data:\t  Hi\ndata:there\n', answer: ' Hi there' },
    { name: 'lines without the prefix are ignored', body: 'event: message\n: comment\nDATA: shout\n data: indented\ndata: kept\n', answer: ' kept' },
    { name: 'empty lines and empty pieces are ignored', body: '\n\ndata:\ndata:   \ndata: a\n\n', answer: ' a' },
    { name: 'a final line without a line feed still counts', body: 'data: one\ndata: two', answer: ' one two' },
    { name: 'a final remainder without the prefix is ignored', body: 'data: one\ntrailing', answer: ' one' },
    { name: '[DONE] is ignored but later pieces still count', body: 'data: [DONE]\ndata: after\n', answer: ' after' },
    { name: 'a piece keeps its inner and trailing white space', body: 'data: a  b \ndata: c\n', answer: ' a  b c' },
    { name: 'a body without data lines gives an empty answer', body: '{"error":"refused"}', answer: '' },
    { name: 'multi-byte characters survive', body: 'data: Grüße 👋\ndata: 日本\n', answer: ' Grüße 👋 日本' },
  ])('$name', ({ body, answer }) => {
    expect(readAnswer([encode(body)])).toBe(answer);
  });

  test('the same body cut at every byte gives the same answer', () => {
    const bytes = encode('data: Grüße\nnoise 👋\ndata:  日本 \ndata: [DONE]\ndata: end');
    const whole = readAnswer([bytes]);
    expect(whole).toBe(' Grüße 日本 end');
    for (let cut = 1; cut < bytes.length; cut++) {
      expect(readAnswer(cutAt(bytes, [cut])), `cut at byte ${cut}`).toBe(whole);
    }
    // One byte per chunk: every character and every line is split.
    const everyByte = cutAt(bytes, Array.from({ length: bytes.length - 1 }, (_, i) => i + 1));
    expect(readAnswer(everyByte)).toBe(whole);
  });

  test('reports the answer so far after each chunk', () => {
    const reader = new AnswerStreamReader();
    expect(reader.push(encode('data: Hel'))).toBe('');
    expect(reader.push(encode('lo\ndata: wor'))).toBe(' Hello');
    expect(reader.push(encode('ld\n'))).toBe(' Hello world');
    expect(reader.finish()).toBe(' Hello world');
    expect(reader.answer).toBe(' Hello world');
  });

  test('a character cut at the very end of the body becomes a replacement character', () => {
    const bytes = encode('data: é');
    expect(readAnswer([bytes.slice(0, bytes.length - 1)])).toBe(' \uFFFD');
  });
});

describe('line pieces', () => {
  test.each([
    ['data: x', 'x'],
    ['data:x', 'x'],
    ['data:', null],
    ['data: [DONE]', null],
    ['data: [DONE] ', '[DONE] '],
    ['xdata: x', null],
    ['', null],
  ])('%j carries %j', (line, piece) => {
    expect(pieceOfLine(line)).toBe(piece);
  });

  test.each([
    ['', 'a', ' a'],
    ['x', 'a', 'x a'],
    ['x ', 'a', 'x a'],
  ])('%j plus %j is %j', (answer, piece, joined) => {
    expect(appendPiece(answer, piece)).toBe(joined);
  });
});
