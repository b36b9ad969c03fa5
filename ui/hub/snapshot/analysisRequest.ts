// Sends the still for analysis and hands over the answer text piece by piece as it
// streams in, decoded as UTF-8 across chunk boundaries.
import { FW, accountHeader, endpoints, serviceRequest } from '../../foundation/api';

export async function streamAnalysis(accountID: string, still: Blob, onText: (piece: string) => void): Promise<void> {
  const form = new FormData();
  form.append('file', new Blob([still], { type: 'image/jpeg' }), 'snapshot.jpg');
  const outcome = await serviceRequest(endpoints.cameraCalculate, {
    headers: { ...FW, ...accountHeader(accountID) },
    body: form,
    read: 'stream',
  });
  if (outcome.kind === 'failed') throw outcome.error;
  if (outcome.kind === 'refused') throw new Error('Upload failed');
  const body = outcome.response.body;
  if (!body) throw new Error('No response body');

  const reader = body.getReader();
  const decoder = new TextDecoder('utf-8');
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    const piece = decoder.decode(value, { stream: true });
    if (piece !== '') onText(piece);
  }
  const rest = decoder.decode();
  if (rest !== '') onText(rest);
}
