import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { isSignedIn, writeSession, type SessionIdentity } from '../foundation/session';
import { errorText } from '../foundation/notify';
import { readAccountAnswer, readAccountLookupAnswer } from './accountAnswers';
import { GeneralMessage } from './GeneralMessage';
import { GoogleButton } from './GoogleButton';
import { LocateAccountIdDialog } from './LocateAccountIdDialog';
import { OrContinueWith } from './OrContinueWith';
import { PrimaryButton, TextField } from '../foundation/ui';
import { SignInBackdrop } from './SignInBackdrop';
import { SignInCard } from './SignInCard';
import { SignInFooter } from './SignInFooter';
import { lookUpAccountId, sendEmailLogin, sendWarmUp } from './signinRequests';
import { useGoogleSignIn } from './useGoogleSignIn';
import { accountIdMessage, loginEmailMessage, loginPasswordMessage } from './validation';

type LoginMode = 'email' | 'account-id';

/** The page of /login: email and password, account identifier, or Google. */
export default function LoginPage() {
  const navigate = useNavigate();
  const [mode, setMode] = useState<LoginMode>('email');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [accountId, setAccountId] = useState('');
  const [emailMessage, setEmailMessage] = useState('');
  const [passwordMessage, setPasswordMessage] = useState('');
  const [accountIdProblem, setAccountIdProblem] = useState('');
  // Only ever replaced, never cleared.
  const [generalMessage, setGeneralMessage] = useState('');
  const [busy, setBusy] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);

  // A signed-in visitor skips this screen.
  useEffect(() => {
    if (isSignedIn()) navigate('/', { replace: true });
  }, [navigate]);

  const clearBusy = useCallback(() => setBusy(false), []);
  const startGoogleSignIn = useGoogleSignIn({ showMessage: setGeneralMessage, clearBusy });

  function finishSignIn(identity: SessionIdentity) {
    writeSession(identity);
    setBusy(false);
    navigate('/');
  }

  function failWithException(error: unknown) {
    window.alert(errorText(error));
    setBusy(false);
    setGeneralMessage('Something went wrong. Try again.');
  }

  async function logInWithEmail() {
    const emailCheck = loginEmailMessage(email);
    setEmailMessage(emailCheck);
    if (emailCheck !== '') return;
    const passwordCheck = loginPasswordMessage(password);
    setPasswordMessage(passwordCheck);
    if (passwordCheck !== '') return;

    setBusy(true);
    try {
      const response = await sendEmailLogin(email, password);
      if (!response.ok) {
        setBusy(false);
        setGeneralMessage('Incorrect username or password.');
        return;
      }
      finishSignIn(readAccountAnswer(await response.json()));
    } catch (error) {
      failWithException(error);
    }
  }

  async function logInWithAccountId() {
    const accountIdCheck = accountIdMessage(accountId);
    setAccountIdProblem(accountIdCheck);
    if (accountIdCheck !== '') return;

    setBusy(true);
    try {
      // The warm-up's answer does not matter, only that it could be sent and answered.
      await sendWarmUp();
      const response = await lookUpAccountId(accountId);
      if (!response.ok) {
        setBusy(false);
        setGeneralMessage('No account found with this Account ID.');
        return;
      }
      finishSignIn(readAccountLookupAnswer(await response.json(), accountId));
    } catch (error) {
      failWithException(error);
    }
  }

  const emailMode = mode === 'email';
  return (
    <SignInBackdrop>
      <SignInCard
        title="Welcome Back"
        subtitle={emailMode ? 'Enter your credentials to access Zandel' : 'Enter your Account ID to access Zandel'}
      >
        {emailMode ? (
          <>
            <TextField
              required
              id="login-email"
              name="email"
              label="Email"
              type="email"
              placeholder="you@example.com"
              autoComplete="email"
              value={email}
              onChange={setEmail}
              message={emailMessage}
            />
            <TextField
              required
              id="login-password"
              name="password"
              label="Password"
              type="password"
              placeholder="••••••••"
              autoComplete="current-password"
              value={password}
              onChange={setPassword}
              message={passwordMessage}
            />
          </>
        ) : (
          <TextField
            required
            id="account-id"
            name="account-id"
            label="Account ID"
            type="text"
            placeholder="ABC..."
            autoComplete="off"
            value={accountId}
            onChange={setAccountId}
            message={accountIdProblem}
            labelAside={
              <button
                type="button"
                onClick={() => setDialogOpen(true)}
                className="text-xs text-gray-400 underline transition-colors hover:text-white"
              >
                Where to find Account ID?
              </button>
            }
          />
        )}
        <GeneralMessage text={generalMessage} />
        <PrimaryButton
          label="Log In"
          busyLabel="Logging In..."
          busy={busy}
          onClick={() => void (emailMode ? logInWithEmail() : logInWithAccountId())}
        />
        <OrContinueWith />
        {/* Stays enabled while a Log In request runs. */}
        <GoogleButton onClick={() => void startGoogleSignIn()} />
        <button
          type="button"
          onClick={() => setMode(emailMode ? 'account-id' : 'email')}
          className="w-full text-center text-sm text-gray-400 transition-colors hover:text-white"
        >
          {emailMode ? 'Use Account ID' : 'Use Email & Password'}
        </button>
      </SignInCard>
      <SignInFooter question="Don't have an account?" linkText="Sign Up" href="/signup" />
      {dialogOpen && <LocateAccountIdDialog onClose={() => setDialogOpen(false)} />}
    </SignInBackdrop>
  );
}
