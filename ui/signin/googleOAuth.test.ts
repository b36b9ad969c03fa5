import { checkOAuthRedirect, googleAuthorizationUrl, maskOAuthRedirect, newOAuthState } from './googleOAuth';

describe('authorization address', () => {
  it('lists the parameters in order, form-encoded, with the loopback port and the state', () => {
    expect(googleAuthorizationUrl('client-1.apps', 3000, 'st4te')).toBe(
      'https://accounts.google.com/o/oauth2/v2/auth?client_id=client-1.apps' +
        '&redirect_uri=http%3A%2F%2Flocalhost%3A3000&response_type=code&scope=openid+email+profile' +
        '&access_type=offline&prompt=consent&code_challenge_method=S256&state=st4te',
    );
  });

  it('draws a fresh state for every attempt', () => {
    const first = newOAuthState();
    expect(first).toMatch(/^[0-9a-f]{64}$/);
    expect(newOAuthState()).not.toBe(first);
  });
});

describe('redirect check', () => {
  it('accepts a code with the matching state', () => {
    expect(checkOAuthRedirect('http://localhost:3000/?code=4%2Fabc&state=s1&scope=email', 's1')).toEqual({
      ok: true,
      code: '4/abc',
    });
  });

  it.each([
    ['a wrong state', 'http://localhost:3000/?code=abc&state=other', 's1', /state/],
    ['no state', 'http://localhost:3000/?code=abc', 's1', /state/],
    ['no attempt pending', 'http://localhost:3000/?code=abc&state=s1', null, /state/],
    ['an error instead of a code', 'http://localhost:3000/?error=access_denied&state=s1', 's1', /^No authorization code in redirect$/],
    ['no code at all', 'http://localhost:3000/', 's1', /^No authorization code in redirect$/],
    ['an address that does not parse', 'not a url', 's1', /./],
  ])('refuses %s', (_case, url, expectedState, reason) => {
    const check = checkOAuthRedirect(url, expectedState);
    expect(check.ok).toBe(false);
    if (!check.ok) expect(check.error.message).toMatch(reason);
  });
});

describe('redirect masking for the log', () => {
  it.each([
    ['http://localhost:3000/?code=secret&state=s1&scope=email', 'http://localhost:3000/?code=***&state=***&scope=email'],
    ['http://localhost:3000/?state=s1&code=secret#frag', 'http://localhost:3000/?state=***&code=***#frag'],
    ['http://localhost:3000/?error=access_denied', 'http://localhost:3000/?error=access_denied'],
  ])('%s → %s', (url, masked) => {
    expect(maskOAuthRedirect(url)).toBe(masked);
  });
});
