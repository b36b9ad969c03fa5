// Signing in inside the real app against the fake Service API, the root page's
// guard across restarts, and a header value WebKit refuses to send.
import { describe, expect, it } from 'vitest';
import { DEFAULT_ACCOUNT } from '../e2e/harness';
import { appOrigin, logInThroughForm, settle, waitFor, waitForPath, waitForText } from './harness';
import { appSuite } from './suite';
import type { Session } from './webdriver';

const storedSession = (app: Session) =>
  app.execute<Record<string, string | null>>(`
    return Object.fromEntries(['logged_in', 'account_id', 'username', 'email'].map((k) => [k, localStorage.getItem(k)]));`);

describe('sign-in in the real app', () => {
  const suite = appSuite({ fakeService: true, endAfterEach: true });
  let app: Session | undefined;

  it('signs in with email and password, and the root page keeps the session across restarts', async () => {
    const { service } = suite;
    service.reset();
    app = await suite.launch();
    // A first start has no session: the root page sends the visitor to /login.
    expect(new URL(await app.url()).pathname).toBe('/login');

    await logInThroughForm(app, 'ada@example.com', 'correct horse');
    await waitForPath(app, '/');
    expect(await storedSession(app)).toEqual({
      logged_in: 'true',
      account_id: DEFAULT_ACCOUNT.AccountID,
      username: DEFAULT_ACCOUNT.Username,
      email: DEFAULT_ACCOUNT.Email,
    });
    const sent = service.requestsTo('POST', '/api/login');
    expect(sent).toHaveLength(1);
    expect(sent[0].headers).toMatchObject({ fw: 'yes', sm: 'web', un: 'ada@example.com', pw: 'correct horse' });
    expect(sent[0].headers.origin).toBe(appOrigin);
    await waitForText(app, `Welcome back, ${DEFAULT_ACCOUNT.Username}`);
    await app.end();
    app = undefined;

    // A restart with the stored session opens the dashboard without a second sign-in.
    app = await suite.launch();
    // The app starts on its root document (/index.html) and stays there.
    expect(['/', '/index.html']).toContain(new URL(await app.url()).pathname);
    await waitForText(app, `Welcome back, ${DEFAULT_ACCOUNT.Username}`);
    expect(service.requestsTo('POST', '/api/login')).toHaveLength(1);
    await app.execute(`localStorage.setItem('logged_in', 'false');`);
    await app.end();
    app = undefined;

    // Signed out in storage: the next start lands on /login, the dashboard never loads.
    const userLoadsBefore = service.requestsTo('GET', '/api/user').length;
    app = await suite.launch();
    expect(new URL(await app.url()).pathname).toBe('/login');
    await waitForText(app, 'Welcome Back');
    expect(service.requestsTo('GET', '/api/user')).toHaveLength(userLoadsBefore);
  });

  it('refuses a password with an emoji before anything is sent and shows the exception', async () => {
    const { service } = suite;
    app = await suite.launch();
    await app.navigate(`${appOrigin}/login`);
    await settle(app);
    await app.execute(`localStorage.clear();`);
    service.reset();

    // The engine's own exception for such a header value, to compare the message box with.
    const refusal = await app.execute<string>(`
      try { new Headers({ pw: 'password😀' }); return 'accepted'; } catch (e) { return e.name + ': ' + e.message; }`);
    expect(refusal).toMatch(/^TypeError: ./);

    await app.type('#login-email', 'ada@example.com');
    await app.type('#login-password', 'password');
    // WebDriver's key presses cannot carry characters beyond the BMP: insert it as typed text.
    await app.execute(
      `const input = document.querySelector('#login-password');
       input.focus();
       input.setSelectionRange(input.value.length, input.value.length);
       document.execCommand('insertText', false, arguments[0]);`,
      '😀',
    );
    expect(await app.execute<string>(`return document.querySelector('#login-password').value`)).toBe('password😀');
    await app.click('//button[normalize-space()="Log In"]', 'xpath');

    // The message box shows the exception's own message.
    const message = await waitFor(() => app!.alertText().catch(() => undefined), 'the message box');
    expect(`TypeError: ${message}`).toBe(refusal);
    await app.acceptAlert();
    await waitForText(app, 'Something went wrong. Try again.');
    expect(service.requestsTo('POST', '/api/login')).toEqual([]);
    expect(service.preflights.filter((preflight) => preflight.path === '/api/login')).toEqual([]);
    expect(new URL(await app.url()).pathname).toBe('/login');
    expect(await storedSession(app)).toMatchObject({ logged_in: null });
    // The button is usable again.
    expect(await app.execute<boolean>(`return [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Log In')?.disabled === false`)).toBe(true);
  });
});
