// The three comparison requests. Each resolves to the answer's members on success and
// throws (after its own logging) on failure.
import { FW, accountHeader, endpoints, serviceRequest } from '../../foundation/api';
import { logFailure } from '../../foundation/notify';

/** The picture request: the chosen file under `file`, with its own name and type. */
export async function comparePicture(accountID: string, file: File): Promise<unknown> {
  const form = new FormData();
  form.append('file', file, file.name);
  const outcome = await serviceRequest(endpoints.compareProductByImage, {
    headers: { ...FW, ...accountHeader(accountID) },
    body: form,
  });
  if (outcome.kind === 'failed') throw outcome.error;
  if (outcome.kind === 'refused') throw new Error(`The service answered with status ${outcome.status}.`);
  return outcome.body;
}

/** The name or link request: a JSON text body (no Content-Type). */
export async function compareTyped(accountID: string, method: 'name' | 'link', typed: string): Promise<unknown> {
  const endpoint = method === 'name' ? endpoints.compareProductByName : endpoints.compareProductByLink;
  const body = method === 'name' ? { name: typed } : { link: typed };
  const outcome = await serviceRequest(endpoint, {
    headers: { ...FW, ...accountHeader(accountID) },
    body: JSON.stringify(body),
  });
  if (outcome.kind === 'failed') throw outcome.error;
  if (outcome.kind === 'refused') {
    // The refusal's body is read and thrown away; only a failure to read it is logged.
    try {
      await outcome.response.json();
    } catch (error) {
      logFailure('ERROR: Failed to get data after request failed:', error);
    }
    throw new Error(`The service answered with status ${outcome.status}.`);
  }
  return outcome.body;
}
