// The dashboard in a real browser: home view, tools, settings screens and the ends of
// a session, all from a signed-in storage (no sign-in through the form).
import type { Page } from 'playwright-core';
import { openApp, type OpenedApp } from './harness';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-1', username: 'Ada', email: 'ada@example.com' };
/** Set SCREENSHOT_DIR to keep pictures of the views and dialogs. */
const SCREENSHOT_DIR = process.env.SCREENSHOT_DIR;

let h: OpenedApp | undefined;
let alerts: string[];

afterEach(async () => {
  await h?.close();
  h = undefined;
});

async function openDashboard(options: { width?: number; storage?: Record<string, string> } = {}): Promise<Page> {
  h = await openApp({ path: '/', width: options.width ?? 850, height: 850, storage: { ...SIGNED_IN, ...options.storage } });
  alerts = [];
  h.page.on('dialog', (dialog) => {
    alerts.push(dialog.message());
    void dialog.accept();
  });
  return h.page;
}

async function snapshot(page: Page, name: string) {
  if (SCREENSHOT_DIR) await page.screenshot({ path: `${SCREENSHOT_DIR}/${name}.png` });
}

const greeting = (page: Page) => page.getByRole('heading', { name: 'Welcome back, Ada' });
const settingsPanel = (page: Page) => page.getByRole('dialog', { name: 'Account settings' });

async function openSettings(page: Page) {
  await page.getByRole('button', { name: 'Account settings' }).click();
  await settingsPanel(page).waitFor();
}

describe('home view', () => {
  test('greets, charts the week and lists the recents', async () => {
    const recents = [{ name: 'Rephra', description: 'Opened Rephra', icon: '/media/rephra-logo.svg' }];
    const page = await openDashboard({ storage: { app_recents: JSON.stringify(recents) } });
    await greeting(page).waitFor();
    await page.locator('.recharts-line-curve').waitFor();
    expect(await page.locator('.recharts-xAxis-tick-labels text').allTextContents()).toEqual([
      'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun',
    ]);
    expect(await page.getByRole('button', { name: /Opened Rephra/ }).count()).toBe(1);
    expect(alerts).toEqual([]);
    await snapshot(page, 'home-wide');

    // Pointing at a day shows its name and usage with two decimals.
    const tuesday = page.locator('.recharts-line-dot').nth(1);
    await tuesday.scrollIntoViewIfNeeded();
    await tuesday.hover({ force: true });
    await page.getByText('usage : 3.00').waitFor();
    await snapshot(page, 'chart-tooltip');

    await page.setViewportSize({ width: 600, height: 850 });
    await page.getByRole('button', { name: 'Notara High-Speed Analysis', exact: true }).waitFor();
    await snapshot(page, 'home-narrow');
  });

  test('opens a tool from its card and comes back with a new recent', async () => {
    const page = await openDashboard();
    await greeting(page).waitFor();
    await page.getByRole('button', { name: 'Notara High-Speed Analysis', exact: true }).click();
    await page.getByRole('heading', { name: 'Notara' }).waitFor();
    expect(await page.getByTestId('breadcrumb').textContent()).toContain('Notara');
    await snapshot(page, 'tool-placeholder');

    await page.getByRole('button', { name: 'Back to Dashboard' }).click();
    await greeting(page).waitFor();
    expect(await page.getByRole('button', { name: /Opened Notara/ }).count()).toBe(1);
    expect(await page.getByTestId('breadcrumb').count()).toBe(0);
  });

  test('shows the skeleton while the account loads, and the banner when it fails', async () => {
    h = await openApp({ path: '/', storage: SIGNED_IN });
    h.service.handle('GET', '/api/user', () => ({ hang: true }));
    await h.page.reload();
    await h.page.getByTestId('loading-skeleton').waitFor();
    expect(await h.page.getByRole('button', { name: 'Account settings' }).count()).toBe(0);
    await snapshot(h.page, 'loading-skeleton');
    await h.close();

    const page = await openDashboard();
    h!.service.handle('GET', '/api/user', () => ({ status: 500, json: {} }));
    await page.reload();
    await page.getByText(/There was an issue loading your account information/).waitFor();
    await greeting(page).waitFor();
    expect(alerts).toEqual(['Error: Failed User Info fetch']);
    await snapshot(page, 'error-banner');
  });
});

describe('account settings', () => {
  test('changes the username and writes its cookie', async () => {
    const page = await openDashboard();
    await openSettings(page);
    await snapshot(page, 'settings-main');
    await page.getByRole('button', { name: 'Update Username' }).click();
    const nameField = page.getByLabel('New Username');
    await nameField.fill('Ada Lovelace');
    await snapshot(page, 'settings-username');
    await page.getByRole('button', { name: 'SAVE CHANGES' }).click();
    await page.getByRole('button', { name: 'Update Email' }).waitFor();

    const sent = h!.service.requestsTo('POST', '/api/update_username');
    expect(sent).toHaveLength(1);
    expect(sent[0].headers).toMatchObject({ fw: 'yes', 'account-id': 'acc-1', 'new-username': 'Ada Lovelace' });
    const cookies = await h!.context.cookies();
    expect(cookies.find((cookie) => cookie.name === 'username')?.value).toBe('Ada Lovelace');
  });

  test('shows the other screens and dialogs', async () => {
    h = await openApp({ path: '/', storage: SIGNED_IN });
    h.service.handle('POST', '/api/confirm_email', () => ({ json: { Code: 123456 } }));
    const page = h.page;
    await openSettings(page);

    await page.getByRole('button', { name: 'Update Email' }).click();
    await page.getByLabel('New Email Address').fill('ada@new.example.com');
    await snapshot(page, 'settings-email-input');
    await page.getByRole('button', { name: 'SEND VERIFICATION CODE' }).click();
    await page.getByText('Code sent to:').waitFor();
    await snapshot(page, 'settings-email-verify');
    await page.getByRole('button', { name: 'Back', exact: true }).click();

    await page.getByRole('button', { name: 'Update Password' }).click();
    await page.getByLabel('Current Password').fill('old-secret');
    await snapshot(page, 'settings-password');
    await page.getByRole('button', { name: 'Back', exact: true }).click();

    await page.getByRole('button', { name: 'Privacy Policy' }).click();
    await snapshot(page, 'settings-legal');
    await page.getByRole('button', { name: "APP'S POLICY" }).click();
    expect(h.host.calls('plugin:shell|open').map((call) => call.args)).toEqual([
      { path: 'https://zandel.velmora.com/privacy' },
    ]);

    await page.getByRole('button', { name: 'Logout' }).click();
    await snapshot(page, 'settings-logout');
    await page.getByRole('button', { name: 'No', exact: true }).click();
    await page.getByRole('button', { name: 'Delete Account' }).click();
    await snapshot(page, 'settings-delete');
    await page.getByRole('button', { name: 'No', exact: true }).click();

    await page.setViewportSize({ width: 600, height: 850 });
    await snapshot(page, 'settings-main-narrow');
  });

  test('revokes a shared document', async () => {
    const shared = [
      { id: 'share-1', title: 'Quarterly plan' },
      { id: 'share-2', title: 'Reading list' },
    ];
    const page = await openDashboard({ storage: { shared_documents: JSON.stringify(shared) } });
    await openSettings(page);
    await page.getByRole('button', { name: 'Manage Shared Documents' }).click();
    await page.getByText('Quarterly plan').waitFor();
    await snapshot(page, 'settings-shared-docs');

    await page.getByRole('button', { name: 'Revoke Quarterly plan' }).click();
    await page.getByText('Quarterly plan').waitFor({ state: 'detached' });
    expect(await page.getByText('Reading list').count()).toBe(1);
    const sent = h!.service.requestsTo('POST', '/api/delete_share_id');
    expect(sent.map((request) => request.headers['share-id'])).toEqual(['share-1']);
    const stored = await page.evaluate(() => localStorage.getItem('shared_documents'));
    expect(JSON.parse(stored ?? '[]')).toEqual([shared[1]]);
  });

  test('deletes the account and lands on /login with the session gone', async () => {
    h = await openApp({
      path: '/',
      storage: SIGNED_IN,
      cookies: { username: 'Ada', email: 'ada@example.com', account_id: 'acc-1', logged_in: 'true' },
    });
    const page = h.page;
    await openSettings(page);
    await page.getByRole('button', { name: 'Delete Account' }).click();
    await page.getByRole('button', { name: 'Yes', exact: true }).click();

    await page.waitForURL((url) => url.pathname === '/login');
    expect(h.service.requestsTo('POST', '/api/delete_account')[0].headers).toMatchObject({ 'account-id': 'acc-1' });
    const storage = await page.evaluate(() => ({
      loggedIn: localStorage.getItem('logged_in'),
      accountID: localStorage.getItem('account_id'),
      username: localStorage.getItem('username'),
    }));
    expect(storage).toEqual({ loggedIn: 'false', accountID: null, username: null });
    expect((await h.context.cookies()).map((cookie) => cookie.name)).toEqual([]);

    // The stored session is gone, so the root page sends the user back to /login.
    await page.goto(h.url('/'));
    await page.waitForURL((url) => url.pathname === '/login');
  });

  // Chromium words a dropped connection "Failed to fetch", which is shown as it is; only
  // the web view's "Load failed" is replaced by the general text (see the unit tests).
  test.each([
    ['a refusal', { status: 500, json: {} }, 'Something went wrong deleting your account.'],
    ['a dropped connection', { destroy: true as const }, 'Failed to fetch'],
  ])('keeps the session and the dialog after %s', async (_case, answer, message) => {
    const page = await openDashboard();
    h!.service.handle('POST', '/api/delete_account', () => answer);
    await openSettings(page);
    await page.getByRole('button', { name: 'Delete Account' }).click();
    await page.getByRole('button', { name: 'Yes', exact: true }).click();

    await expect.poll(() => alerts).toEqual([message]);
    expect(await page.getByRole('dialog', { name: 'Delete Account' }).count()).toBe(1);
    expect(new URL(page.url()).pathname).toBe('/');
    expect(await page.evaluate(() => localStorage.getItem('logged_in'))).toBe('true');
  });
});
