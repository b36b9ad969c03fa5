import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { hasExactSignedInFlag, writeSession, type SessionIdentity } from '../foundation/session';
import { readSignupAnswer } from './accountAnswers';
import { GeneralMessage } from './GeneralMessage';
import { GoogleButton } from './GoogleButton';
import { OrContinueWith } from './OrContinueWith';
import { PrimaryButton, TextField } from '../foundation/ui';
import { SignInBackdrop } from './SignInBackdrop';
import { SignInCard } from './SignInCard';
import { SignInFooter } from './SignInFooter';
import { sendSignup, sendSignupCode } from './signinRequests';
import { useGoogleSignIn } from './useGoogleSignIn';
import {
  confirmationCodeMessage,
  signupConfirmMessage,
  signupEmailMessage,
  signupPasswordMessage,
  signupUsernameMessage,
} from './validation';

/** The page of /signup: the form, then the emailed code. */
export default function SignupPage() {
  const navigate = useNavigate();
  const [username, setUsername] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [confirmPassword, setConfirmPassword] = useState('');
  const [code, setCode] = useState('');
  const [usernameMessage, setUsernameMessage] = useState('');
  const [emailMessage, setEmailMessage] = useState('');
  const [passwordMessage, setPasswordMessage] = useState('');
  const [confirmMessage, setConfirmMessage] = useState('');
  const [codeMessage, setCodeMessage] = useState('');
  const [generalMessage, setGeneralMessage] = useState('');
  const [busy, setBusy] = useState(false);
  // The account the service created; once it is known the screen asks for the code.
  const [newAccount, setNewAccount] = useState<SessionIdentity | null>(null);

  // Only an exact "true" skips this screen.
  useEffect(() => {
    if (hasExactSignedInFlag()) navigate('/');
  }, [navigate]);

  const clearBusy = useCallback(() => setBusy(false), []);
  const startGoogleSignIn = useGoogleSignIn({ showMessage: setGeneralMessage, clearBusy });

  async function signUp() {
    // Checked in this order; the first failing field stops the sign-up.
    const checks: [string, (message: string) => void][] = [
      [signupUsernameMessage(username), setUsernameMessage],
      [signupEmailMessage(email), setEmailMessage],
      [signupPasswordMessage(password), setPasswordMessage],
      [signupConfirmMessage(password, confirmPassword), setConfirmMessage],
    ];
    for (const [message, show] of checks) {
      show(message);
      if (message !== '') return;
    }

    setBusy(true);
    try {
      const response = await sendSignup({ username, email, password });
      if (!response.ok) {
        setBusy(false);
        setGeneralMessage('Something went wrong signing you up. Try again.');
        return;
      }
      const accountID = readSignupAnswer(await response.json());
      setNewAccount({ username, email, accountID });
      setCode('');
      setBusy(false);
    } catch (error) {
      console.error(error);
      setBusy(false);
      setGeneralMessage('Something went wrong. Try again.');
    }
  }

  async function confirmCode(account: SessionIdentity) {
    const codeCheck = confirmationCodeMessage(code);
    setCodeMessage(codeCheck);
    if (codeCheck !== '') return;

    setBusy(true);
    try {
      const response = await sendSignupCode(account.accountID, code);
      if (!response.ok) {
        // The account stays remembered, so another code can be tried at once.
        setBusy(false);
        setCodeMessage('Invalid code. Try again.');
        return;
      }
      setCodeMessage('');
      writeSession(account);
      setBusy(false);
      navigate('/');
    } catch (error) {
      console.error(error);
      setBusy(false);
      setCodeMessage('Something went wrong. Try again.');
    }
  }

  return (
    <SignInBackdrop>
      {newAccount === null ? (
        <SignInCard title="Create Account" subtitle="Join Zandel to get started">
          <TextField
            required
            id="username"
            name="username"
            label="Username"
            type="text"
            placeholder="jdoe"
            autoComplete="username"
            value={username}
            onChange={setUsername}
            message={usernameMessage}
          />
          <TextField
            required
            id="signup-email"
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
            id="signup-password"
            name="password"
            label="Password"
            type="password"
            placeholder="••••••••"
            autoComplete="new-password"
            value={password}
            onChange={setPassword}
            message={passwordMessage}
          />
          <TextField
            required
            id="confirm-password"
            name="confirm-password"
            label="Confirm Password"
            type="password"
            placeholder="••••••••"
            autoComplete="new-password"
            value={confirmPassword}
            onChange={setConfirmPassword}
            message={confirmMessage}
          />
          <GeneralMessage text={generalMessage} />
          <PrimaryButton label="Sign Up" busyLabel="Processing..." busy={busy} onClick={() => void signUp()} />
          <OrContinueWith />
          <GoogleButton onClick={() => void startGoogleSignIn()} disabled={busy} />
        </SignInCard>
      ) : (
        <SignInCard title="Confirm Email" subtitle={`A code was sent to ${newAccount.email}`}>
          <TextField
            required
            id="code"
            name="code"
            label="Confirmation Code"
            type="text"
            placeholder="123456"
            autoComplete="one-time-code"
            value={code}
            onChange={setCode}
            message={codeMessage}
          />
          <PrimaryButton
            label="Confirm"
            busyLabel="Verifying..."
            busy={busy}
            onClick={() => void confirmCode(newAccount)}
          />
        </SignInCard>
      )}
      <SignInFooter question="Already have an account?" linkText="Log In" href="/login" />
    </SignInBackdrop>
  );
}
