import { READ_SLICE_BYTES, readAnswerBody } from './answerBody';
import { JSON_PIECES, PIECES_HEADER } from './answerStream';

/** A response whose body comes as the given chunks. */
function responseOf(chunks: Uint8Array[], headers: Record<string, string>): Response {
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(chunk);
      controller.close();
    },
  });
  return new Response(body, { headers });
}

describe('readAnswerBody', () => {
  test('reads a chunk of several slices slice by slice, characters cut between slices whole', async () => {
    // Marked pieces of emoji and line breaks, far more than one slice, in a single chunk.
    const text = Array.from({ length: 6_000 }, (_, i) => `Line ${i} 😀 ünïcode\n`).join('');
    let body = '';
    for (let at = 0; at < text.length; at += 50) body += `data: ${JSON.stringify(text.slice(at, at + 50))}\n\n`;
    body += 'data: [DONE]\n\n';
    const bytes = new TextEncoder().encode(body);
    expect(bytes.length).toBeGreaterThan(2 * READ_SLICE_BYTES);

    const seen: string[] = [];
    const answer = await readAnswerBody(responseOf([bytes], { [PIECES_HEADER]: JSON_PIECES }), (so) => seen.push(so));
    expect(answer).toBe(text);
    expect(seen.length).toBe(Math.ceil(bytes.length / READ_SLICE_BYTES));
    for (const [index, so] of seen.entries()) {
      expect(text.startsWith(so)).toBe(true);
      if (index > 0) expect(so.length).toBeGreaterThan(seen[index - 1].length);
    }
  });

  test('small chunks are handed on one by one', async () => {
    const encode = (s: string) => new TextEncoder().encode(s);
    const seen: string[] = [];
    const answer = await readAnswerBody(responseOf([encode('data: Hello\n'), encode('data: world\n'), encode('data: [DONE]\n')], {}), (so) => seen.push(so));
    expect(answer).toBe(' Hello world');
    expect(seen).toEqual([' Hello', ' Hello world', ' Hello world']);
  });
});
