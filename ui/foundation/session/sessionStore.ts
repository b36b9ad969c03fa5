// The signed-in session as it is kept: four keys in the web view's local storage (which
// the shell keeps from run to run under one fixed app origin) and the `username` and
// `email` cookies. This file is the only code that reads or writes them.
import { removeCookie, writeCookie, ONE_YEAR_IN_SECONDS } from './cookies';

export const SESSION_KEYS = {
  loggedIn: 'logged_in',
  accountId: 'account_id',
  username: 'username',
  email: 'email',
} as const;

export interface SessionIdentity {
  username: string;
  email: string;
  accountID: string;
}

/** A missing flag, "false" or the empty text mean signed out; any other text means signed in. */
export function isSignedInFlag(flag: string | null): boolean {
  return flag !== null && flag !== '' && flag !== 'false';
}

export function isSignedIn(): boolean {
  return isSignedInFlag(localStorage.getItem(SESSION_KEYS.loggedIn));
}

/** The signup screen skips itself only for the exact text "true". */
export function hasExactSignedInFlag(): boolean {
  return localStorage.getItem(SESSION_KEYS.loggedIn) === 'true';
}

export type GuardOutcome = { kind: 'signed-in'; identity: SessionIdentity } | { kind: 'to-login' };

/**
 * The root page's guard: signed-out visitors go to /login; a signed-in flag without
 * all three identity keys (an empty text counts as present) is reset to "false" first.
 */
export function checkSession(): GuardOutcome {
  const flag = localStorage.getItem(SESSION_KEYS.loggedIn);
  const username = localStorage.getItem(SESSION_KEYS.username);
  const email = localStorage.getItem(SESSION_KEYS.email);
  const accountID = localStorage.getItem(SESSION_KEYS.accountId);
  if (!isSignedInFlag(flag)) return { kind: 'to-login' };
  if (username === null || email === null || accountID === null) {
    localStorage.setItem(SESSION_KEYS.loggedIn, 'false');
    return { kind: 'to-login' };
  }
  return { kind: 'signed-in', identity: { username, email, accountID } };
}

/** Stores a fresh sign-in; the caller then navigates in-page to "/". */
export function writeSession(identity: SessionIdentity): void {
  localStorage.setItem(SESSION_KEYS.loggedIn, 'true');
  localStorage.setItem(SESSION_KEYS.accountId, identity.accountID);
  localStorage.setItem(SESSION_KEYS.username, identity.username);
  localStorage.setItem(SESSION_KEYS.email, identity.email);
}

/** Ends the session in storage (the recents list is emptied by the app state's owner). */
export function clearSessionKeys(): void {
  localStorage.setItem(SESSION_KEYS.loggedIn, 'false');
  localStorage.removeItem(SESSION_KEYS.accountId);
  localStorage.removeItem(SESSION_KEYS.username);
  localStorage.removeItem(SESSION_KEYS.email);
}

/** The account identifier stored at sign-in, or null when there is none. */
export function storedAccountID(): string | null {
  return localStorage.getItem(SESSION_KEYS.accountId);
}

/** The stored name and email; an absent key gives the empty text. */
export function storedNameAndEmail(): { username: string; email: string } {
  return {
    username: localStorage.getItem(SESSION_KEYS.username) ?? '',
    email: localStorage.getItem(SESSION_KEYS.email) ?? '',
  };
}

/** Keeps the user's name or email in its cookie for a year (no page reads them back). */
export function writeIdentityCookie(name: 'username' | 'email', value: string): void {
  writeCookie(name, value, { maxAgeSeconds: ONE_YEAR_IN_SECONDS, sameSite: 'Strict' });
}

/** The cookies an account deletion removes at once. */
export const ACCOUNT_COOKIES = ['logged_in', 'account_id', 'username', 'email'] as const;

export function removeAccountCookies(): void {
  for (const name of ACCOUNT_COOKIES) removeCookie(name, { sameSite: 'Strict' });
}
