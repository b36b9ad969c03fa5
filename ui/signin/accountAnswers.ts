// Readers of the sign-in answers. A success whose body lacks the expected members is
// treated like a failed request, so a broken answer never becomes a stored session.

import type { SessionIdentity } from '../foundation/session';

function textMember(body: unknown, name: string): string {
  const value = typeof body === 'object' && body !== null ? (body as Record<string, unknown>)[name] : undefined;
  if (typeof value !== 'string') throw new Error(`The service answer has no ${name}.`);
  return value;
}

/** `POST /api/login` and `POST /api/login_with_google2`: AccountID, Username, Email. */
export function readAccountAnswer(body: unknown): SessionIdentity {
  return {
    accountID: textMember(body, 'AccountID'),
    username: textMember(body, 'Username'),
    email: textMember(body, 'Email'),
  };
}

/** `GET /api/does_account_id_exist`: Username and Email; the identifier is the one typed. */
export function readAccountLookupAnswer(body: unknown, accountID: string): SessionIdentity {
  return { accountID, username: textMember(body, 'Username'), email: textMember(body, 'Email') };
}

/** `POST /api/csu`: the new account's identifier in Message. */
export function readSignupAnswer(body: unknown): string {
  return textMember(body, 'Message');
}
