// The dashboard inside the real app after a sign-in through the login form, and the
// logout through the account settings panel.
import { describe, expect, it } from 'vitest';
import { logInThroughForm, openDashboardSignedIn, waitFor, waitForPath, waitForText } from './harness';
import { appSuite } from './suite';
import type { Session } from './webdriver';

const ACCOUNT = { AccountID: 'acc-ada-7', Username: 'Ada', Email: 'ada@example.com' };

const buttonByText = (text: string) => `//button[normalize-space()="${text}"]`;

describe('dashboard in the real app', () => {
  const suite = appSuite({ fakeService: true });
  let app: Session | undefined;

  it('greets the signed-in user with the catalogue and chart, and logs out to /login', async () => {
    const { service } = suite;
    service.handle('POST', '/api/login', () => ({ json: ACCOUNT }));
    service.handle('GET', '/api/user', () => ({ json: { UserInfo: ACCOUNT } }));
    app = await suite.launch();
    await logInThroughForm(app, ACCOUNT.Email, 'secret-password');
    await waitForPath(app, '/');

    await waitForText(app, 'Welcome back, Ada');
    const cards = await app.execute<string[]>(
      `return [...document.querySelectorAll('button[aria-label]')].map((b) => b.getAttribute('aria-label'))`,
    );
    // Each catalogue card is named by its title, then its description.
    const titles = cards.map((name) => name.split(' ')[0]);
    expect(titles).toEqual(expect.arrayContaining(['Ilvo', 'Notara', 'Rephra', 'Lintra', 'Vizora']));
    expect(cards.some((name) => name.startsWith('Zandel Apps '))).toBe(true);
    // The chart is drawn by the engine with the week of the fake service.
    const days = await waitFor(async () => {
      const ticks = await app!.execute<string[]>(
        `return [...document.querySelectorAll('.recharts-xAxis-tick-labels text')].map((t) => t.textContent)`,
      );
      return ticks.length === 7 ? ticks : undefined;
    }, 'the chart axis');
    expect(days).toEqual(['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']);
    // The profile picture from the service decoded as an image.
    await waitFor(
      () => app!.execute<boolean>(`const img = document.querySelector('button[aria-label$="account settings"] img');
        return img && img.src.startsWith('data:image/png;base64,') && img.complete && img.naturalWidth > 0 ? true : undefined;`),
      'the profile picture',
    );
    for (const path of ['/api/user', '/api/get_user_pfp', '/api/get_credit_usage_history']) {
      expect(service.requestsTo('GET', path)[0]?.headers['account-id'], path).toBe(ACCOUNT.AccountID);
    }

    await app.click('button[aria-label$="account settings"]');
    await waitForText(app, 'Update Username');
    expect(await app.execute<string>(`return document.querySelector('[data-testid="account-id"]').textContent`)).toBe(ACCOUNT.AccountID);
    await app.click(buttonByText('Logout'), 'xpath');
    await waitForText(app, 'Are You Sure?');
    await app.click(buttonByText('Yes'), 'xpath');

    await waitForPath(app, '/login');
    await waitForText(app, 'Welcome Back');
    const stored = await app.execute<Record<string, string | null>>(`
      return Object.fromEntries(['logged_in', 'account_id', 'username', 'email'].map((k) => [k, localStorage.getItem(k)]));`);
    expect(stored).toEqual({ logged_in: 'false', account_id: null, username: null, email: null });
    await app.end();
    app = undefined;

    // The next start stays signed out.
    app = await suite.launch();
    expect(new URL(await app.url()).pathname).toBe('/login');
  });

  it('loads a tool on first use after the window sat idle past the page server\'s idle limit', async () => {
    // The web view keeps the page server's connections for reuse; the server closes
    // them after 15 idle seconds. The tool's code, fetched only now, still arrives.
    app = await suite.launch();
    await openDashboardSignedIn(app, { logged_in: 'true', account_id: ACCOUNT.AccountID, username: 'Ada', email: ACCOUNT.Email });
    await new Promise((resolveWait) => setTimeout(resolveWait, 17_000));
    await app.click('button[aria-label^="Rephra "]');
    await waitForText(app, 'Rewrite any piece of text, file, or document.');
  }, 60_000);
});
