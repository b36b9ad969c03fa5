// Reads the body of a send response chunk by chunk through the answer stream reader, in
// the framing the response's headers announce.
import { AnswerStreamReader, framingOf } from './answerStream';

/**
 * Reads the whole body, calling onProgress with the answer so far after every chunk;
 * resolves to the final answer, a last line without a line feed included. A response
 * without a body, a body that breaks off and a marked stream that is malformed or ends
 * without "[DONE]" all reject.
 */
export async function readAnswerBody(response: Response, onProgress: (answer: string) => void): Promise<string> {
  if (!response.body) throw new Error('The answer has no body.');
  const body = response.body.getReader();
  const reader = new AnswerStreamReader(framingOf(response.headers));
  for (;;) {
    const { done, value } = await body.read();
    if (done) break;
    onProgress(reader.push(value));
  }
  return reader.finish();
}
