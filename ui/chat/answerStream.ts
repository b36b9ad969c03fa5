// Reads the streamed answer of a chat message. The body is UTF-8 text made of lines
// separated by line feeds (a carriage return before the line feed belongs to the line
// end); each line that begins with "data:" carries one piece of the answer, and the piece
// "[DONE]" marks the end. The reader is fed raw byte chunks as they arrive, so a line or a
// multi-byte character may be split between two chunks.
//
// Two framings of the pieces:
// - words: each piece is bare text and pieces are joined with single spaces (one leads),
//   as any service of the chat's protocol sends them;
// - json: our service marks its answer with the response header `X-Answer-Pieces: json`;
//   each piece is then one JSON string carrying its own spaces and line breaks, and the
//   pieces are joined exactly as they are. Such a stream must end with "[DONE]".

const DATA_PREFIX = 'data:';
const END_PIECE = '[DONE]';

export type PieceFraming = 'words' | 'json';

/** The response header, and its value, by which a service says its pieces are JSON strings. */
export const PIECES_HEADER = 'X-Answer-Pieces';
export const JSON_PIECES = 'json';

/** The framing a response's headers announce. */
export function framingOf(headers: Headers): PieceFraming {
  return headers.get(PIECES_HEADER)?.trim().toLowerCase() === JSON_PIECES ? 'json' : 'words';
}

/** A marked stream that cannot be read as the service meant it: the answer failed. */
export class AnswerStreamError extends Error {}

/** The answer piece a line carries, or null when the line carries none. */
export function pieceOfLine(line: string): string | null {
  if (!line.startsWith(DATA_PREFIX)) return null;
  const piece = line.slice(DATA_PREFIX.length).replace(/^\s+/, '');
  if (piece === '' || piece === END_PIECE) return null;
  return piece;
}

/** The answer with one more piece: pieces are joined by a single space, and one leads. */
export function appendPiece(answer: string, piece: string): string {
  return answer.endsWith(' ') ? answer + piece : answer + ' ' + piece;
}

/** The text a JSON-framed piece carries; anything but one JSON string breaks the stream. */
function decodeJsonPiece(piece: string): string {
  let value: unknown;
  try {
    value = JSON.parse(piece);
  } catch {
    throw new AnswerStreamError('An answer piece is not valid JSON.');
  }
  if (typeof value !== 'string') throw new AnswerStreamError('An answer piece is not a JSON string.');
  return value;
}

export class AnswerStreamReader {
  private readonly decoder = new TextDecoder('utf-8');
  /** Decoded text after the last line feed seen: a line still incomplete. */
  private pending = '';
  private text = '';
  /** Whether the answer so far ends with a space. */
  private endsWithSpace = false;
  private ended = false;

  constructor(private readonly framing: PieceFraming = 'words') {}

  /** The answer as far as it has come. */
  get answer(): string {
    return this.text;
  }

  /** Takes the next chunk of the body and returns the answer so far. */
  push(chunk: Uint8Array): string {
    // stream: true keeps the bytes of a character cut at the chunk's end for the next chunk.
    const decoded = this.decoder.decode(chunk, { stream: true });
    // Only the new text is searched for a line feed, so a very long line costs the same
    // per chunk however much of it has come already.
    if (!decoded.includes('\n')) {
      this.pending += decoded;
      return this.text;
    }
    const lines = (this.pending + decoded).split('\n');
    this.pending = lines.pop() ?? '';
    for (const line of lines) this.takeLine(line);
    return this.text;
  }

  /**
   * Call once the body has ended; handles a last line without a line feed. A JSON-framed
   * stream that never said "[DONE]" was cut off: that throws.
   */
  finish(): string {
    const rest = this.pending + this.decoder.decode();
    this.pending = '';
    if (rest.startsWith(DATA_PREFIX)) this.takeLine(rest);
    if (this.framing === 'json' && !this.ended) throw new AnswerStreamError('The answer stream broke off before its end.');
    return this.text;
  }

  private takeLine(rawLine: string): void {
    const line = rawLine.endsWith('\r') ? rawLine.slice(0, -1) : rawLine;
    if (!line.startsWith(DATA_PREFIX)) return;
    const piece = line.slice(DATA_PREFIX.length).replace(/^\s+/, '');
    if (piece === END_PIECE) {
      this.ended = true;
      return;
    }
    if (piece === '') return;
    if (this.framing === 'json') {
      this.text += decodeJsonPiece(piece);
      return;
    }
    // The same joining as appendPiece, without asking the long answer how it ends: that
    // would copy the whole answer into one block for every piece.
    this.text += this.endsWithSpace ? piece : ' ' + piece;
    this.endsWithSpace = piece.endsWith(' ');
  }
}

/** The whole answer carried by a body given as a list of chunks. */
export function readAnswer(chunks: Iterable<Uint8Array>, framing: PieceFraming = 'words'): string {
  const reader = new AnswerStreamReader(framing);
  for (const chunk of chunks) reader.push(chunk);
  return reader.finish();
}
