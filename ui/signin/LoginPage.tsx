import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import type { ServiceOutcome } from '../foundation/api';
import { errorText, showMessage } from '../foundation/notify';
import { isSignedIn, writeSession, type SessionIdentity } from '../foundation/session';
import { PrimaryButton, TextField } from '../foundation/ui';
import { readAccountAnswer, readAccountLookupAnswer } from './accountAnswers';
import { EMAIL_FIELD, PASSWORD_FIELD } from './fieldLooks';
import { GeneralMessage } from './GeneralMessage';
import { GoogleButton } from './GoogleButton';
import { LocateAccountIdDialog } from './LocateAccountIdDialog';
import { OrContinueWith } from './OrContinueWith';
import { SignInBackdrop } from './SignInBackdrop';
import { SignInCard } from './SignInCard';
import { SignInFooter } from './SignInFooter';
import { lookUpAccountId, sendEmailLogin, sendWarmUp } from './signinRequests';
import { useFormChecks } from './useFormChecks';
import { useGoogleSignIn } from './useGoogleSignIn';
import { accountIdMessage, loginEmailMessage, loginPasswordMessage } from './validation';

type LoginMode = 'email' | 'account-id';

/** The page of /login: email and password, account identifier, or Google. */
export default function LoginPage() {
  const navigate = useNavigate();
  const [mode, setMode] = useState<LoginMode>('email');
  const form = useFormChecks(['email', 'password', 'accountId'] as const);
  const { values, setBusy, setGeneralMessage } = form;
  const [dialogOpen, setDialogOpen] = useState(false);

  // A signed-in visitor skips this screen.
  useEffect(() => {
    if (isSignedIn()) navigate('/', { replace: true });
  }, [navigate]);

  const clearBusy = useCallback(() => setBusy(false), [setBusy]);
  const startGoogleSignIn = useGoogleSignIn({ showMessage: setGeneralMessage, clearBusy });

  function failWithException(error: unknown) {
    showMessage(errorText(error));
    setBusy(false);
    setGeneralMessage('Something went wrong. Try again.');
  }

  /** Stores the identity read from a successful answer and goes to "/"; anything else is the exception path. */
  function finishSignIn(outcome: ServiceOutcome<unknown>, readIdentity: (body: unknown) => SessionIdentity) {
    if (outcome.kind === 'failed') return failWithException(outcome.error);
    if (outcome.kind !== 'success') return;
    let identity: SessionIdentity;
    try {
      identity = readIdentity(outcome.body);
    } catch (error) {
      return failWithException(error);
    }
    writeSession(identity);
    setBusy(false);
    navigate('/');
  }

  function refuse(message: string) {
    setBusy(false);
    setGeneralMessage(message);
  }

  async function logInWithEmail() {
    if (!form.passes([['email', loginEmailMessage(values.email)], ['password', loginPasswordMessage(values.password)]])) return;
    setBusy(true);
    const outcome = await sendEmailLogin(values.email, values.password);
    if (outcome.kind === 'refused') return refuse('Incorrect username or password.');
    finishSignIn(outcome, readAccountAnswer);
  }

  async function logInWithAccountId() {
    const accountId = values.accountId;
    if (!form.passes([['accountId', accountIdMessage(accountId)]])) return;
    setBusy(true);
    // The warm-up's answer does not matter, only that it could be sent and answered.
    const warmUp = await sendWarmUp();
    if (warmUp.kind === 'failed') return failWithException(warmUp.error);
    const outcome = await lookUpAccountId(accountId);
    if (outcome.kind === 'refused') return refuse('No account found with this Account ID.');
    finishSignIn(outcome, (body) => readAccountLookupAnswer(body, accountId));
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
            <TextField id="login-email" {...EMAIL_FIELD} {...form.field('email')} />
            <TextField id="login-password" {...PASSWORD_FIELD} autoComplete="current-password" {...form.field('password')} />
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
            {...form.field('accountId')}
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
        <GeneralMessage text={form.generalMessage} />
        <PrimaryButton
          label="Log In"
          busyLabel="Logging In..."
          busy={form.busy}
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
