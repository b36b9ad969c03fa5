// The Service API requests of the sign-in screens, each with exactly the headers its row
// lists; the values are the texts as typed, never trimmed. A header value the web view
// cannot send (outside ISO-8859-1) fails the request before anything leaves: the
// outcome is then 'failed', which the screens handle as their exception path.
import { endpoints, FW, JSON_CONTENT, serviceRequest, SM, type ServiceOutcome } from '../foundation/api';

export function sendEmailLogin(email: string, password: string): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.login, { headers: { ...JSON_CONTENT, ...FW, ...SM, un: email, pw: password } });
}

/** Wakes the service before an account-identifier lookup: no headers, and its answer is not read. */
export function sendWarmUp(): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.warmUp, { read: 'none' });
}

export function lookUpAccountId(accountId: string): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.doesAccountIdExist, { headers: { ...FW, 'account-id': accountId } });
}

export function sendGoogleLogin(authorizationCode: string): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.loginWithGoogle, {
    headers: { ...JSON_CONTENT, ...FW, ...SM },
    body: JSON.stringify({ google_auth_code: authorizationCode }),
  });
}

export interface NewAccount {
  username: string;
  email: string;
  password: string;
}

export function sendSignup({ username, email, password }: NewAccount): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.createSignup, {
    headers: {
      ...FW,
      'n-un': username,
      'n-pw': password,
      'n-em': email,
      'n-cip': '0.0.0.0',
      ...SM,
      'user-id': '',
      'device-id': '',
    },
  });
}

/** The answer's body is not used: a success is all the screen needs. */
export function sendSignupCode(accountId: string, code: string): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.confirmSignup, { headers: { ...FW, 'account-id': accountId, uic: code }, read: 'none' });
}
