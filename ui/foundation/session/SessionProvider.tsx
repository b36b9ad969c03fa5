// The signed-in identity as the dashboard shows it. The frame holds one SessionProvider
// for its whole life; the frame and the settings screens read it with useSession() and
// change the stored session only through its operations, which go to sessionStore.
import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';
import {
  clearSessionKeys,
  removeAccountCookies,
  storedAccountID,
  storedNameAndEmail,
  writeIdentityCookie,
  type SessionIdentity,
} from './sessionStore';

export interface Session extends SessionIdentity {
  /** Opened without an identifier, the frame takes the stored one (if any). */
  adoptStoredAccountID: () => void;
  /** The service's user record arrived: show its name and email and keep them in the cookies. */
  showUserRecord: (record: { username: string; email: string }) => void;
  /** Name and email as stored, which the frame shows again at every change of tool. */
  followStoredNameAndEmail: () => void;
  /** A name saved in the settings: its cookie is rewritten. */
  usernameSaved: (username: string) => void;
  /** An email address saved in the settings: its cookie is rewritten. */
  emailSaved: (email: string) => void;
  /** Logout: the stored session ends (the cookies stay). */
  signOut: () => void;
  /** After the account is deleted: the session and the account's cookies are removed. */
  endDeletedAccount: () => void;
}

const SessionContext = createContext<Session | null>(null);

interface SessionProviderProps {
  /** The identity the root page handed over; each text may be empty. */
  starting: SessionIdentity;
  children: ReactNode;
}

export function SessionProvider({ starting, children }: SessionProviderProps) {
  const [accountID, setAccountID] = useState(starting.accountID);
  const [username, setUsername] = useState(starting.username);
  const [email, setEmail] = useState(starting.email);

  const adoptStoredAccountID = useCallback(() => {
    const stored = storedAccountID();
    if (stored !== null && stored !== '') setAccountID(stored);
  }, []);

  const showUserRecord = useCallback((record: { username: string; email: string }) => {
    setUsername(record.username);
    setEmail(record.email);
    writeIdentityCookie('username', record.username);
    writeIdentityCookie('email', record.email);
  }, []);

  const followStoredNameAndEmail = useCallback(() => {
    const stored = storedNameAndEmail();
    setUsername(stored.username);
    setEmail(stored.email);
  }, []);

  const usernameSaved = useCallback((name: string) => writeIdentityCookie('username', name), []);
  const emailSaved = useCallback((address: string) => writeIdentityCookie('email', address), []);
  const signOut = useCallback(() => clearSessionKeys(), []);
  const endDeletedAccount = useCallback(() => {
    removeAccountCookies();
    clearSessionKeys();
  }, []);

  const value = useMemo<Session>(
    () => ({
      accountID,
      username,
      email,
      adoptStoredAccountID,
      showUserRecord,
      followStoredNameAndEmail,
      usernameSaved,
      emailSaved,
      signOut,
      endDeletedAccount,
    }),
    [accountID, username, email, adoptStoredAccountID, showUserRecord, followStoredNameAndEmail, usernameSaved, emailSaved, signOut, endDeletedAccount],
  );
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}

export function useSession(): Session {
  const session = useContext(SessionContext);
  if (!session) throw new Error('useSession must be used inside SessionProvider');
  return session;
}
