// The account settings' requests, each with exactly the headers its row lists; identity
// and new values travel in headers, none of these requests has a body.
import { accountHeader, answerObject, endpoints, FW, serviceRequest, type ServiceOutcome } from '../../foundation/api';
import { errorText } from '../../foundation/notify';

/** Saves a new username; a success must answer with JSON. */
export function updateUsername(accountID: string, newUsername: string): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.updateUsername, { headers: { ...FW, ...accountHeader(accountID), 'new-username': newUsername } });
}

/**
 * A code was mailed: either the answer carries it for the page to compare (`code`), or it
 * does not and the service judges the typed code when the address is saved (`null`).
 */
export type EmailCodeOutcome = { kind: 'code-sent'; code: string | null } | { kind: 'already-linked' };

/** The service's error code for an address that another account already uses. */
const EMAIL_ALREADY_LINKED = 48;
/** The service's error code for a typed code that is wrong, expired or used up. */
const EMAIL_CODE_WRONG = 49;

/**
 * Asks the service to mail a verification code to the new address. The account is named
 * so that the code is valid for it alone. Rejects on a failure, on an answer that is not
 * JSON and on a refusal other than "already linked".
 */
export async function requestEmailCode(accountID: string, newEmail: string): Promise<EmailCodeOutcome> {
  const outcome = await serviceRequest(endpoints.confirmEmail, { headers: { ...FW, ...accountHeader(accountID), 'to-email': newEmail } });
  if (outcome.kind === 'failed') throw outcome.error;
  if (outcome.kind === 'refused') {
    // A refusal explains itself in JSON; only the "already linked" code has its own message.
    const answer = answerObject(await outcome.response.json());
    if (answer?.ErrorCode === EMAIL_ALREADY_LINKED) return { kind: 'already-linked' };
    throw new Error(`Verification request refused with status ${outcome.status}`);
  }
  const answer = answerObject(outcome.body);
  if (answer === null) throw new Error('The verification answer is not a JSON object');
  const code = answer.Code;
  return { kind: 'code-sent', code: typeof code === 'number' || typeof code === 'string' ? String(code) : null };
}

export type EmailUpdateOutcome = { kind: 'saved' } | { kind: 'wrong-code' } | { kind: 'refused'; status: number };

/**
 * Saves the new address with the code the user typed (`email-code`), which a service that
 * mailed the code without showing it checks. Rejects on a failure.
 */
export async function updateEmail(accountID: string, newEmail: string, typedCode: string): Promise<EmailUpdateOutcome> {
  const outcome = await serviceRequest(endpoints.updateEmail, {
    headers: { ...FW, ...accountHeader(accountID), 'new-email': newEmail, 'email-code': typedCode },
    read: 'none',
  });
  if (outcome.kind === 'failed') throw outcome.error;
  if (outcome.kind === 'success') return { kind: 'saved' };
  const answer = answerObject(await outcome.response.json().catch(() => null));
  return answer?.ErrorCode === EMAIL_CODE_WRONG ? { kind: 'wrong-code' } : { kind: 'refused', status: outcome.status };
}

export function updatePassword(accountID: string, oldPassword: string, newPassword: string): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.updatePassword, {
    headers: { ...FW, ...accountHeader(accountID), 'old-password': oldPassword, 'new-password': newPassword },
    read: 'none',
  });
}

export const DELETION_REFUSED_TEXT = 'Something went wrong deleting your account.';

export function deleteAccount(accountID: string): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.deleteAccount, { headers: { ...FW, ...accountHeader(accountID) }, read: 'none' });
}

/**
 * What the user is told when the deletion fails: the general text for a refusal and for
 * the web view's bare "Load failed" (a dropped connection), otherwise the failure's own text.
 */
export function deletionFailureText(error: unknown): string {
  const text = errorText(error);
  return text.toLowerCase().includes('load failed') ? DELETION_REFUSED_TEXT : text;
}
