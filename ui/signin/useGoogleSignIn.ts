import { useCallback, useEffect, useRef } from 'react';
import { useNavigate } from 'react-router';
import { errorText, logError, logFailure, showMessage as showMessageBox } from '../foundation/notify';
import { listen, openInSystemBrowser, settings, startOAuthListener, type HostEvent } from '../foundation/platform';
import { writeSession } from '../foundation/session';
import { readAccountAnswer } from './accountAnswers';
import {
  checkOAuthRedirect,
  googleAuthorizationUrl,
  loopbackRedirectUri,
  maskOAuthRedirect,
  newOAuthState,
  OAUTH_LISTENER_PORTS,
} from './googleOAuth';
import { sendGoogleLogin } from './signinRequests';

interface GoogleSignInOptions {
  /** Shows a text as the screen's general message. */
  showMessage: (message: string) => void;
  /** Called when a start attempt has ended, whatever its outcome. */
  clearBusy: () => void;
}

/**
 * The Google sign-in through the system browser and the host's loopback listener.
 * Returns the action of the "Google" button.
 */
export function useGoogleSignIn({ showMessage, clearBusy }: GoogleSignInOptions): () => Promise<void> {
  const navigate = useNavigate();
  // The state of the attempt whose redirect is awaited; null once used or before any start.
  const pendingState = useRef<string | null>(null);
  // One redirect handler per screen, so one redirect can never send two login requests.
  const redirectHandler = useRef<Promise<unknown> | null>(null);
  // The redirect handler outlives renders; it reads the newest callbacks from here.
  const latest = useRef({ showMessage, navigate });
  useEffect(() => {
    latest.current = { showMessage, navigate };
  });

  const onRedirect = useCallback(async ({ payload }: HostEvent<string>) => {
    console.log('OAuth redirect received:', maskOAuthRedirect(payload));
    const check = checkOAuthRedirect(payload, pendingState.current);
    pendingState.current = null;
    if (!check.ok) {
      logFailure('Invalid redirect:', check.error);
      latest.current.showMessage('Invalid OAuth redirect.');
      return;
    }
    try {
      const outcome = await sendGoogleLogin(check.code);
      if (outcome.kind === 'failed') throw outcome.error;
      if (outcome.kind === 'refused') throw new Error('Backend login failed');
      writeSession(readAccountAnswer(outcome.body));
      latest.current.navigate('/');
    } catch (error) {
      showMessageBox(errorText(error));
      logError(error);
      latest.current.showMessage('Login failed after redirect.');
    }
  }, []);

  return useCallback(async () => {
    try {
      const port = await startOAuthListener(OAUTH_LISTENER_PORTS);
      console.log('OAuth server listening on', loopbackRedirectUri(port));
      if (redirectHandler.current === null) {
        redirectHandler.current = listen<string>('oauth://url', (event) => void onRedirect(event));
        // A failed registration may be tried again by the next press.
        redirectHandler.current.catch(() => {
          redirectHandler.current = null;
        });
      }
      await redirectHandler.current;
      const state = newOAuthState();
      pendingState.current = state;
      await openInSystemBrowser(googleAuthorizationUrl(settings.googleClientId, port, state));
    } catch (error) {
      showMessageBox(errorText(error));
      showMessage('Could not start Google login.');
    } finally {
      clearBusy();
    }
  }, [onRedirect, showMessage, clearBusy]);
}
