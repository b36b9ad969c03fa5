// The proofreading request: the text goes out as `essay`, the graded review comes back.
import { FW, JSON_CONTENT, accountHeader, endpoints, serviceRequest } from '../../foundation/api';
import { acceptReviewAnswer, type ReviewAnswer } from './reviewAnswer';

export type ProofreadOutcome = { kind: 'reviewed'; answer: ReviewAnswer } | { kind: 'failed'; error: unknown };

export async function requestProofread(accountID: string, essay: string): Promise<ProofreadOutcome> {
  const outcome = await serviceRequest(endpoints.quickProof, {
    headers: { ...JSON_CONTENT, ...FW, ...accountHeader(accountID) },
    body: JSON.stringify({ essay }),
  });
  if (outcome.kind === 'failed') return { kind: 'failed', error: outcome.error };
  if (outcome.kind === 'refused') return { kind: 'failed', error: new Error('API Response not OK') };
  try {
    return { kind: 'reviewed', answer: acceptReviewAnswer(outcome.body) };
  } catch (error) {
    return { kind: 'failed', error };
  }
}
