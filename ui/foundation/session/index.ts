// The signed-in session, the app state (recents, shared documents) and the cookies.
export { useAppState, type RecentEntry, type SharedDocumentEntry, type AppState } from '../AppState';
export { SESSION_KEYS, isSignedIn } from '../session';
export { writeCookie, readCookie, removeCookie, cookieText, cookieLine, encodeCookieValue, decodeCookieValue, ONE_YEAR_IN_SECONDS, type CookieOptions } from './cookies';

/** The account identifier stored at sign-in, or null when there is none. */
export function storedAccountID(): string | null {
  return localStorage.getItem('account_id');
}
