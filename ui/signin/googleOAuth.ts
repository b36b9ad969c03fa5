// Pure parts of the Google sign-in: the authorization address, the per-attempt state
// value, the check of the redirect the loopback listener hands back, and log masking.

export const GOOGLE_AUTH_ENDPOINT = 'https://accounts.google.com/o/oauth2/v2/auth';
export const OAUTH_LISTENER_PORTS = [3000];

/** A fresh unguessable value per attempt; the redirect must bring it back unchanged. */
export function newOAuthState(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(32));
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

/** The loopback address the browser is sent back to: no path, no trailing "/". */
export function loopbackRedirectUri(port: number): string {
  return `http://localhost:${port}`;
}

export function googleAuthorizationUrl(clientId: string, port: number, state: string): string {
  // URLSearchParams keeps the insertion order and form-encodes the values.
  const params = new URLSearchParams();
  params.append('client_id', clientId);
  params.append('redirect_uri', loopbackRedirectUri(port));
  params.append('response_type', 'code');
  params.append('scope', 'openid email profile');
  params.append('access_type', 'offline');
  params.append('prompt', 'consent');
  params.append('code_challenge_method', 'S256');
  params.append('state', state);
  return `${GOOGLE_AUTH_ENDPOINT}?${params.toString()}`;
}

export type RedirectCheck = { ok: true; code: string } | { ok: false; error: Error };

/**
 * Accepts a redirect only when it carries a code and the state of the pending attempt.
 * `expectedState` is null when no attempt is pending (none started, or already used).
 */
export function checkOAuthRedirect(redirectUrl: string, expectedState: string | null): RedirectCheck {
  let query: URLSearchParams;
  try {
    query = new URL(redirectUrl).searchParams;
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error : new Error(String(error)) };
  }
  const code = query.get('code');
  if (!code) return { ok: false, error: new Error('No authorization code in redirect') };
  if (expectedState === null || query.get('state') !== expectedState) {
    return { ok: false, error: new Error('OAuth state does not match the sign-in attempt') };
  }
  return { ok: true, code };
}

/** The redirect address for the diagnostic log, with the code and state values hidden. */
export function maskOAuthRedirect(redirectUrl: string): string {
  return redirectUrl.replace(/([?&#](?:code|state)=)[^&#]*/g, '$1***');
}
