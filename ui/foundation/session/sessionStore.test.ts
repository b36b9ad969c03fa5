import { checkSession, isSignedInFlag, writeSession } from './sessionStore';

describe('signed-in rule', () => {
  it.each([
    [null, false],
    ['false', false],
    ['', false],
    ['true', true],
    ['yes', true],
    ['False', true],
  ])('logged_in %j reads signed in: %s', (flag, expected) => {
    expect(isSignedInFlag(flag)).toBe(expected);
  });
});

describe('session guard', () => {
  const identityKeys = { username: 'ada', email: 'ada@example.com', account_id: 'ACC-1' };

  function store(values: Record<string, string>) {
    for (const [key, value] of Object.entries(values)) localStorage.setItem(key, value);
  }

  it.each([
    ['flag missing', {}],
    ['flag "false"', { logged_in: 'false' }],
    ['flag empty', { logged_in: '' }],
  ])('sends the visitor to /login when the %s', (_case, values) => {
    store({ ...identityKeys, ...values });
    expect(checkSession()).toEqual({ kind: 'to-login' });
  });

  it.each(['username', 'email', 'account_id'])('resets the flag to "false" when %s is missing', (missing) => {
    store({ logged_in: 'true', ...identityKeys });
    localStorage.removeItem(missing);
    expect(checkSession()).toEqual({ kind: 'to-login' });
    expect(localStorage.getItem('logged_in')).toBe('false');
  });

  it('hands over the stored identity for any other non-empty flag, empty texts included', () => {
    store({ logged_in: 'yes', username: '', email: 'ada@example.com', account_id: 'ACC-1' });
    expect(checkSession()).toEqual({
      kind: 'signed-in',
      identity: { username: '', email: 'ada@example.com', accountID: 'ACC-1' },
    });
    expect(localStorage.getItem('logged_in')).toBe('yes');
  });

  it('writeSession stores the four keys', () => {
    writeSession({ username: 'ada', email: 'ada@example.com', accountID: 'ACC-1' });
    expect({ ...localStorage }).toEqual({ logged_in: 'true', ...identityKeys });
  });
});
