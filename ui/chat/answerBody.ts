// Reads the body of a send response chunk by chunk through the answer stream reader.
import { AnswerStreamReader } from './answerStream';

/**
 * Reads the whole body, calling onProgress with the answer so far after every chunk;
 * resolves to the final answer, a last line without a line feed included. A response without a body and a
 * body that breaks off both reject.
 */
export async function readAnswerBody(response: Response, onProgress: (answer: string) => void): Promise<string> {
  if (!response.body) throw new Error('The answer has no body.');
  const body = response.body.getReader();
  const reader = new AnswerStreamReader();
  for (;;) {
    const { done, value } = await body.read();
    if (done) break;
    onProgress(reader.push(value));
  }
  return reader.finish();
}
