// The account settings' requests. Each sends exactly the headers its change needs;
// identity and new values travel in headers, none of these requests has a body.
import { serviceUrl } from '../../foundation/platform/settings';
import { errorText } from '../../foundation/notify';

/** Saves a new username; the service must agree and answer with JSON. */
export async function updateUsername(accountID: string, newUsername: string): Promise<void> {
  const response = await fetch(serviceUrl('/api/update_username'), {
    method: 'POST',
    headers: { fw: 'yes', 'account-id': accountID, 'new-username': newUsername },
  });
  // The answer is read as JSON whatever the status; text that is not JSON throws here.
  await response.json();
  if (!response.ok) throw new Error(`Username update refused with status ${response.status}`);
}

export type EmailCodeOutcome =
  | { kind: 'code-sent'; code: string }
  | { kind: 'no-code' }
  | { kind: 'already-linked' };

/** The service's error code for an address that another account already uses. */
const EMAIL_ALREADY_LINKED = 48;

interface ConfirmEmailAnswer {
  Code?: unknown;
  ErrorCode?: unknown;
}

/** Asks the service to mail a verification code to the new address. */
export async function requestEmailCode(newEmail: string): Promise<EmailCodeOutcome> {
  const response = await fetch(serviceUrl('/api/confirm_email'), {
    method: 'POST',
    headers: { fw: 'yes', 'to-email': newEmail },
  });
  const answer = (await response.json()) as ConfirmEmailAnswer | null;
  if (!response.ok) {
    if (answer?.ErrorCode === EMAIL_ALREADY_LINKED) return { kind: 'already-linked' };
    throw new Error(`Verification request refused with status ${response.status}`);
  }
  const code = answer?.Code;
  if (typeof code === 'number' || typeof code === 'string') return { kind: 'code-sent', code: String(code) };
  return { kind: 'no-code' };
}

/** True when the service took the new address; false when it refused. */
export async function updateEmail(accountID: string, newEmail: string): Promise<boolean> {
  const response = await fetch(serviceUrl('/api/update_email'), {
    method: 'POST',
    headers: { fw: 'yes', 'account-id': accountID, 'new-email': newEmail },
  });
  return response.ok;
}

export async function updatePassword(accountID: string, oldPassword: string, newPassword: string): Promise<void> {
  const response = await fetch(serviceUrl('/api/update_password'), {
    method: 'POST',
    headers: { fw: 'yes', 'account-id': accountID, 'old-password': oldPassword, 'new-password': newPassword },
  });
  if (!response.ok) throw new Error(`Password update refused with status ${response.status}`);
}

export const DELETION_REFUSED_TEXT = 'Something went wrong deleting your account.';

export async function deleteAccount(accountID: string): Promise<void> {
  const response = await fetch(serviceUrl('/api/delete_account'), {
    method: 'POST',
    headers: { fw: 'yes', 'account-id': accountID },
  });
  if (!response.ok) throw new Error(DELETION_REFUSED_TEXT);
}

/**
 * What the user is told when the deletion fails: the failure's own text, except that the
 * web view's bare "Load failed" (a dropped connection) is replaced by the general text.
 */
export function deletionFailureText(error: unknown): string {
  const text = errorText(error);
  return text.toLowerCase().includes('load failed') ? DELETION_REFUSED_TEXT : text;
}
