// The Service API requests of the sign-in screens. Each sets exactly the headers the
// service expects for it; the values are the texts as typed, never trimmed. A header
// value the browser cannot send (outside ISO-8859-1) makes fetch reject before anything
// leaves, which the screens handle as their exception path.

import { serviceUrl } from '../foundation/platform/settings';

export function sendEmailLogin(email: string, password: string): Promise<Response> {
  return fetch(serviceUrl('/api/login'), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', fw: 'yes', sm: 'web', un: email, pw: password },
  });
}

/** Wakes the service before an account-identifier lookup; its answer is not read. */
export function sendWarmUp(): Promise<Response> {
  return fetch(serviceUrl('/api/test67'));
}

export function lookUpAccountId(accountId: string): Promise<Response> {
  return fetch(serviceUrl('/api/does_account_id_exist'), {
    headers: { fw: 'yes', 'account-id': accountId },
  });
}

export function sendGoogleLogin(authorizationCode: string): Promise<Response> {
  return fetch(serviceUrl('/api/login_with_google2'), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', fw: 'yes', sm: 'web' },
    body: JSON.stringify({ google_auth_code: authorizationCode }),
  });
}

export interface NewAccount {
  username: string;
  email: string;
  password: string;
}

export function sendSignup({ username, email, password }: NewAccount): Promise<Response> {
  return fetch(serviceUrl('/api/csu'), {
    method: 'POST',
    headers: {
      fw: 'yes',
      'n-un': username,
      'n-pw': password,
      'n-em': email,
      'n-cip': '0.0.0.0',
      sm: 'web',
      'user-id': '',
      'device-id': '',
    },
  });
}

export function sendSignupCode(accountId: string, code: string): Promise<Response> {
  return fetch(serviceUrl('/api/csu2'), {
    method: 'POST',
    headers: { fw: 'yes', 'account-id': accountId, uic: code },
  });
}
