import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { logError } from '../foundation/notify';
import { LOCAL_SERVICE_LOG, settings } from '../foundation/platform';
import { hasExactSignedInFlag, writeSession, type SessionIdentity } from '../foundation/session';
import { PrimaryButton, TextField } from '../foundation/ui';
import { readSignupAnswer } from './accountAnswers';
import { EMAIL_FIELD, PASSWORD_FIELD } from './fieldLooks';
import { GeneralMessage } from './GeneralMessage';
import { GoogleButton } from './GoogleButton';
import { OrContinueWith } from './OrContinueWith';
import { SignInBackdrop } from './SignInBackdrop';
import { SignInCard } from './SignInCard';
import { SignInFooter } from './SignInFooter';
import { sendSignup, sendSignupCode } from './signinRequests';
import { useFormChecks } from './useFormChecks';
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
  const form = useFormChecks(['username', 'email', 'password', 'confirmPassword', 'code'] as const);
  const { values, setValue, setMessage, setBusy, setGeneralMessage } = form;
  // The account the service created; once it is known the screen asks for the code.
  const [newAccount, setNewAccount] = useState<SessionIdentity | null>(null);

  // Only an exact "true" skips this screen.
  useEffect(() => {
    if (hasExactSignedInFlag()) navigate('/');
  }, [navigate]);

  const clearBusy = useCallback(() => setBusy(false), [setBusy]);
  const startGoogleSignIn = useGoogleSignIn({ showMessage: setGeneralMessage, clearBusy });

  async function signUp() {
    const { username, email, password, confirmPassword } = values;
    // Checked in this order; the first failing field stops the sign-up.
    const complete = form.passes([
      ['username', signupUsernameMessage(username)],
      ['email', signupEmailMessage(email)],
      ['password', signupPasswordMessage(password)],
      ['confirmPassword', signupConfirmMessage(password, confirmPassword)],
    ]);
    if (!complete) return;

    setBusy(true);
    const outcome = await sendSignup({ username, email, password });
    if (outcome.kind === 'refused') {
      setBusy(false);
      setGeneralMessage('Something went wrong signing you up. Try again.');
      return;
    }
    try {
      if (outcome.kind === 'failed') throw outcome.error;
      const accountID = readSignupAnswer(outcome.body);
      setNewAccount({ username, email, accountID });
      setValue('code', '');
      setBusy(false);
    } catch (error) {
      logError(error);
      setBusy(false);
      setGeneralMessage('Something went wrong. Try again.');
    }
  }

  async function confirmCode(account: SessionIdentity) {
    if (!form.passes([['code', confirmationCodeMessage(values.code)]])) return;

    setBusy(true);
    const outcome = await sendSignupCode(account.accountID, values.code);
    setBusy(false);
    if (outcome.kind === 'refused') {
      // The account stays remembered, so another code can be tried at once.
      setMessage('code', 'Invalid code. Try again.');
    } else if (outcome.kind === 'failed') {
      logError(outcome.error);
      setMessage('code', 'Something went wrong. Try again.');
    } else {
      setMessage('code', '');
      writeSession(account);
      navigate('/');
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
            {...form.field('username')}
          />
          <TextField id="signup-email" {...EMAIL_FIELD} {...form.field('email')} />
          <TextField id="signup-password" {...PASSWORD_FIELD} autoComplete="new-password" {...form.field('password')} />
          <TextField
            id="confirm-password"
            {...PASSWORD_FIELD}
            name="confirm-password"
            label="Confirm Password"
            autoComplete="new-password"
            {...form.field('confirmPassword')}
          />
          <GeneralMessage text={form.generalMessage} />
          <PrimaryButton label="Sign Up" busyLabel="Processing..." busy={form.busy} onClick={() => void signUp()} />
          <OrContinueWith />
          <GoogleButton onClick={() => void startGoogleSignIn()} disabled={form.busy} />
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
            {...form.field('code')}
          />
          {settings.localService && (
            // The local service sends no mail unless one is set up: the code is in its log.
            <p className="text-xs text-gray-300">
              With the local service, the code is also written to its log: <span className="font-mono break-all">{LOCAL_SERVICE_LOG}</span>
            </p>
          )}
          <PrimaryButton
            label="Confirm"
            busyLabel="Verifying..."
            busy={form.busy}
            onClick={() => void confirmCode(newAccount)}
          />
        </SignInCard>
      )}
      <SignInFooter question="Already have an account?" linkText="Log In" href="/login" />
    </SignInBackdrop>
  );
}
