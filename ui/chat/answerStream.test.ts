import { AnswerStreamError, AnswerStreamReader, appendPiece, framingOf, pieceOfLine, readAnswer, type PieceFraming } from './answerStream';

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

/** A marked body: each piece one JSON string on a data line, then the end mark. */
const marked = (pieces: string[], lineEnd = '\n', between = '') =>
  pieces.map((piece) => `data: ${JSON.stringify(piece)}${lineEnd}${between}`).join('') + `data: [DONE]${lineEnd}`;

const MARKDOWN_ANSWER = '## Comparison\n\n| Algorithm | Time |\n|---|---|\n| insertion | $O(n^2)$ |\n\n```python\ndef f(xs):\n    return xs\n```\n\n  two spaces lead, Grüße 👋\n';

describe('the two framings', () => {
  test.each<{ name: string; framing: PieceFraming; body: string; answer: string }>([
    { name: 'one word per line', framing: 'words', body: 'data: Hello\ndata: new\ndata: world\ndata: [DONE]\n', answer: ' Hello new world' },
    { name: 'one word per event, blank lines between', framing: 'words', body: 'data: Hello\n\ndata: new\n\ndata: world\n\ndata: [DONE]\n\n', answer: ' Hello new world' },
    { name: 'one word per line, CRLF', framing: 'words', body: 'data: Hello\r\n\r\ndata: world\r\ndata: [DONE]\r\n', answer: ' Hello world' },
    { name: 'words ending without [DONE] are still an answer', framing: 'words', body: 'data: Hello\ndata: world', answer: ' Hello world' },
    { name: 'marked pieces with line breaks, joined as they are', framing: 'json', body: marked(['## Title', '\n\n| a | b |\n', '|---|---|', '\n']), answer: '## Title\n\n| a | b |\n|---|---|\n' },
    { name: 'marked pieces, blank lines between', framing: 'json', body: marked(['line one\n', 'line two'], '\n', '\n'), answer: 'line one\nline two' },
    { name: 'marked pieces, CRLF', framing: 'json', body: marked(['a\r\n', 'b'], '\r\n'), answer: 'a\r\nb' },
    { name: 'marked pieces keep leading and trailing spaces', framing: 'json', body: marked(['  indented ', ' x']), answer: '  indented  x' },
    { name: 'marked empty pieces and noise lines add nothing', framing: 'json', body: ': keep-alive\ndata:\n' + marked(['', 'a']), answer: 'a' },
    { name: 'marked pieces escaping quotes, backslashes and non-Latin characters', framing: 'json', body: 'data: "\\"q\\" \\\\ \\u00e9 日本"\ndata: [DONE]\n', answer: '"q" \\ é 日本' },
    { name: 'a marked Markdown answer, one character per piece', framing: 'json', body: marked([...MARKDOWN_ANSWER]), answer: MARKDOWN_ANSWER },
  ])('$name', ({ framing, body, answer }) => {
    const bytes = encode(body);
    expect(readAnswer([bytes], framing)).toBe(answer);
    // Split across chunks anywhere (inside a piece, a line end or a multi-byte character) it reads the same.
    for (let cut = 1; cut < bytes.length; cut++) {
      expect(readAnswer(cutAt(bytes, [cut]), framing), `cut at byte ${cut}`).toBe(answer);
    }
    // Thousands of cuts for the longest body: seconds on a busy machine.
  }, 30_000);

  test('a marked piece split over three chunks inside a multi-byte character', () => {
    const bytes = encode(marked(['👋 x\ny']));
    const inEmoji = bytes.indexOf(0xf0) + 2;
    const reader = new AnswerStreamReader('json');
    expect(reader.push(bytes.slice(0, inEmoji))).toBe('');
    expect(reader.push(bytes.slice(inEmoji, inEmoji + 1))).toBe('');
    reader.push(bytes.slice(inEmoji + 1));
    expect(reader.finish()).toBe('👋 x\ny');
  });

  // A marked stream is our own service's: a piece that is not one JSON string, or an end
  // without [DONE] (the connection cut), means the answer did not come through whole.
  test.each([
    ['a malformed JSON piece', 'data: "open\ndata: [DONE]\n'],
    ['a bare word piece', 'data: Hello\ndata: [DONE]\n'],
    ['a JSON number piece', 'data: 42\ndata: [DONE]\n'],
    ['a JSON object piece', 'data: {"text":"a"}\ndata: [DONE]\n'],
    ['a stream cut off before [DONE]', marked(['Hello', ' world']).replace('data: [DONE]\n', '')],
    ['a stream cut inside a piece', 'data: "Hel'],
  ])('%s fails the marked answer', (_name, body) => {
    expect(() => readAnswer([encode(body)], 'json')).toThrow(AnswerStreamError);
  });

  test.each<[Record<string, string>, PieceFraming]>([
    [{ 'X-Answer-Pieces': 'json' }, 'json'],
    [{ 'x-answer-pieces': ' JSON ' }, 'json'],
    [{ 'X-Answer-Pieces': 'words' }, 'words'],
    [{ 'Content-Type': 'text/event-stream' }, 'words'],
  ])('headers %j announce %s pieces', (headers, framing) => {
    expect(framingOf(new Headers(headers))).toBe(framing);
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
