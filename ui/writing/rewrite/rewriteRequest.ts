// The rewrite request: the text goes out as `essay`, the rewritten Markdown comes back
// as `EntireNewEssay`.
import { FW, JSON_CONTENT, accountHeader, answerObject, endpoints, serviceRequest } from '../../foundation/api';

export type RewriteOutcome = { kind: 'rewritten'; text: string } | { kind: 'failed'; error: unknown };

export async function requestRewrite(accountID: string, essay: string): Promise<RewriteOutcome> {
  const outcome = await serviceRequest(endpoints.quickRewrite, {
    headers: { ...JSON_CONTENT, ...FW, ...accountHeader(accountID) },
    body: JSON.stringify({ essay }),
  });
  if (outcome.kind === 'failed') return { kind: 'failed', error: outcome.error };
  if (outcome.kind === 'refused') return { kind: 'failed', error: new Error(`Rewrite answered with status ${outcome.status}`) };
  const text = answerObject(outcome.body)?.EntireNewEssay;
  // An answer without the rewritten text is a failure, not an empty result.
  if (typeof text !== 'string') return { kind: 'failed', error: new Error('Invalid response format: missing EntireNewEssay') };
  return { kind: 'rewritten', text };
}
