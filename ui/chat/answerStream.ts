// Reads the streamed answer of a chat message. The body is UTF-8 text made of lines
// separated by line feeds; each line that begins with "data:" carries one piece of the
// answer, and the piece "[DONE]" marks the end. The reader is fed raw byte chunks as
// they arrive, so a line or a multi-byte character may be split between two chunks.

const DATA_PREFIX = 'data:';
const END_PIECE = '[DONE]';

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

export class AnswerStreamReader {
  private readonly decoder = new TextDecoder('utf-8');
  /** Decoded text after the last line feed seen: a line still incomplete. */
  private pending = '';
  private text = '';
  /** Whether the answer so far ends with a space. */
  private endsWithSpace = false;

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

  /** Call once the body has ended; handles a last line without a line feed. */
  finish(): string {
    const rest = this.pending + this.decoder.decode();
    this.pending = '';
    if (rest.startsWith(DATA_PREFIX)) this.takeLine(rest);
    return this.text;
  }

  private takeLine(line: string): void {
    const piece = pieceOfLine(line);
    if (piece === null) return;
    // The same joining as appendPiece, without asking the long answer how it ends: that
    // would copy the whole answer into one block for every piece.
    this.text += this.endsWithSpace ? piece : ' ' + piece;
    this.endsWithSpace = piece.endsWith(' ');
  }
}

/** The whole answer carried by a body given as a list of chunks. */
export function readAnswer(chunks: Iterable<Uint8Array>): string {
  const reader = new AnswerStreamReader();
  for (const chunk of chunks) reader.push(chunk);
  return reader.finish();
}
