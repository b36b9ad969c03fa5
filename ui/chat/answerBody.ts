// Reads the body of a send response chunk by chunk through the answer stream reader, in
// the framing the response's headers announce.
import { AnswerStreamReader, framingOf } from './answerStream';

/**
 * A body that came while the page was busy is handed over in large chunks (WebKitGTK gave
 * half a megabyte at once, 40 ms of reading). Such a chunk is read in slices of this many
 * bytes, and the page gets its turn (a frame to draw, a key) between them.
 */
export const READ_SLICE_BYTES = 65_536;

/** Resolves in a task of its own, after what the page has waiting. */
function nextTask(): Promise<void> {
  if (typeof MessageChannel !== 'function') return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/**
 * Reads the whole body, calling onProgress with the answer so far after every chunk (or
 * slice of a large one); resolves to the final answer, a last line without a line feed
 * included. A response without a body, a body that breaks off and a marked stream that is
 * malformed or ends without "[DONE]" all reject.
 */
export async function readAnswerBody(response: Response, onProgress: (answer: string) => void): Promise<string> {
  if (!response.body) throw new Error('The answer has no body.');
  const body = response.body.getReader();
  const reader = new AnswerStreamReader(framingOf(response.headers));
  for (;;) {
    const { done, value } = await body.read();
    if (done) break;
    for (let at = 0; at < value.length; at += READ_SLICE_BYTES) {
      if (at > 0) await nextTask();
      onProgress(reader.push(value.length <= READ_SLICE_BYTES ? value : value.subarray(at, at + READ_SLICE_BYTES)));
    }
  }
  return reader.finish();
}
