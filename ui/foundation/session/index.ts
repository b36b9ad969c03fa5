// The signed-in session (storage, cookies and the frame's useSession()), the app state
// (recents, shared documents) and the cookie helper.
export { AppStateProvider, useAppState, type RecentEntry, type SharedDocumentEntry, type AppState } from './AppState';
export {
  SESSION_KEYS,
  isSignedIn,
  hasExactSignedInFlag,
  checkSession,
  writeSession,
  storedAccountID,
  type SessionIdentity,
  type GuardOutcome,
} from './sessionStore';
export { SessionProvider, useSession, type Session } from './SessionProvider';
export {
  writeCookie,
  readCookie,
  removeCookie,
  cookieText,
  cookieLine,
  encodeCookieValue,
  decodeCookieValue,
  ONE_YEAR_IN_SECONDS,
  type CookieOptions,
} from './cookies';
