// The apps platform in a real browser against the fake Service API: registration and key
// sign-in, the console (list, filter, detail, live switches, reviewer messages) and the
// marketplace. Set SCREENSHOT_DIR to keep pictures of the views.
import type { Page } from 'playwright-core';
import { openApp, type OpenedApp } from './harness';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-dev-1', username: 'Ada', email: 'ada@example.com' };
const KEY = '3c9d4e5f-6a7b-4c8d-9e0f-1a2b3c4d5e6f';
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const HOSTING = 'https://apps.zandel.velmora.com';
const SCREENSHOT_DIR = process.env.SCREENSHOT_DIR;

let h: OpenedApp | undefined;
let alerts: string[];

afterEach(async () => {
  if (h) {
    // The key is a credential: never in a console line.
    for (const line of h.consoleErrors) expect(line).not.toContain(KEY);
  }
  await h?.close();
  h = undefined;
});

async function openPlatform(options: { cookies?: Record<string, string>; width?: number } = {}): Promise<Page> {
  h = await openApp({ path: '/', width: options.width ?? 850, storage: SIGNED_IN, cookies: options.cookies });
  alerts = [];
  h.page.on('dialog', (dialog) => {
    alerts.push(dialog.message());
    void dialog.accept();
  });
  await h.page.getByRole('button', { name: 'Zandel Apps Extensions & Add-ons', exact: true }).click();
  await h.page.getByText('Select an interface').waitFor();
  return h.page;
}

async function snapshot(page: Page, name: string) {
  if (SCREENSHOT_DIR) {
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: `${SCREENSHOT_DIR}/${name}.png` });
  }
}

const button = (page: Page, name: string | RegExp) => page.getByRole('button', { name, exact: typeof name === 'string' });

const backend = (change: Record<string, unknown>) => ({
  app_id: 'app-1',
  app_name: 'weather',
  author: 'ada',
  desc: 'Weather lookups for any city.',
  authorized: 'AUTHORIZED',
  app_status: 'LIVE',
  actions: [{ actionId: 'a1', entrypoint: 'get_weather', createdAt: '2025-03-07T10:15:00Z', required_payload: [{ name: 'city', type: 'string' }] }],
  source_code: 'def get_weather(city: str) -> str:\n    """Look the weather up."""\n    return "sunny"\n',
  ...change,
});

const frontend = (change: Record<string, unknown>) => ({
  app_name: 'weather',
  authorized: 'AUTHORIZED',
  frontend_status: 'LIVE',
  build_id: 'build-1',
  frontend_path: 'weather',
  ...change,
});

function serveApps(backends: unknown[], frontends: unknown[]) {
  h!.service.handle('GET', '/api/zandel_apps/get_developers_backends', () => ({ json: { Backends: backends } }));
  h!.service.handle('GET', '/api/zandel_apps/get_developers_frontends', () => ({ json: { Frontends: frontends } }));
}

describe('becoming a developer', () => {
  test('registration writes the year-long cookies, shows the console and is read again on the next visit', async () => {
    const page = await openPlatform();
    await snapshot(page, 'developer-landing');
    await button(page, /Developer/).click();
    await page.getByText('Developer Access').waitFor();
    await snapshot(page, 'developer-registration');
    await button(page, 'Initialize Account').click();
    await page.getByRole('heading', { name: 'My Applications' }).waitFor();

    const register = await h!.service.waitForRequest('POST', '/api/zandel_apps/register_developer');
    expect(register.headers.fw).toBe('yes');
    expect(register.headers['content-type']).toBe('text/plain;charset=UTF-8');
    for (const name of ['account-id', 'developer-api', 'sm', 'fm']) expect(register.headers[name]).toBeUndefined();
    const body = register.json() as { developer_api_key: string; developer_account_id: string };
    expect(body.developer_api_key).toMatch(UUID_V4);
    expect(body.developer_account_id).toBe('acc-dev-1');

    const cookies = await h!.context.cookies();
    const isDeveloper = cookies.find((cookie) => cookie.name === 'is_developer');
    const keyCookie = cookies.find((cookie) => cookie.name === 'developer_api');
    expect(isDeveloper?.value).toBe('true');
    expect(keyCookie?.value).toBe(body.developer_api_key);
    for (const cookie of [isDeveloper!, keyCookie!]) {
      expect(cookie.path).toBe('/');
      const yearFromNow = Date.now() / 1000 + 31536000;
      expect(Math.abs(cookie.expires - yearFromNow)).toBeLessThan(120);
    }
    const backends = await h!.service.waitForRequest('GET', '/api/zandel_apps/get_developers_backends');
    expect(backends.headers['developer-api']).toBe(body.developer_api_key);

    // Leaving the platform and coming back reads the cookies again: straight to the console.
    await button(page, 'Back').click();
    await button(page, 'Back').click();
    await page.getByRole('button', { name: 'Zandel Apps Extensions & Add-ons', exact: true }).click();
    await button(page, /Developer/).click();
    await page.getByRole('heading', { name: 'My Applications' }).waitFor();
    expect(h!.service.requestsTo('POST', '/api/zandel_apps/register_developer')).toHaveLength(1);
  });

  test('a typed key: unknown, then a lost connection, then accepted and used as typed', async () => {
    const page = await openPlatform();
    let answer: 'unknown' | 'drop' | 'ok' = 'unknown';
    h!.service.handle('POST', '/api/zandel_apps/developer_api_exists', () =>
      answer === 'unknown' ? { status: 401, json: {} } : answer === 'drop' ? { destroy: true } : { json: {} },
    );
    await button(page, /Developer/).click();
    await button(page, 'Have a developer API?').click();
    const field = page.getByLabel('Developer API Key');
    await field.fill(KEY);
    await snapshot(page, 'developer-key-sign-in');
    await button(page, 'Authenticate').click();
    await page.getByRole('alert').getByText('Developer API not recognized').waitFor();
    expect(await field.inputValue()).toBe(KEY);

    answer = 'drop';
    await button(page, 'Authenticate').click();
    await page.getByRole('alert').getByText('Connection to server failed').waitFor();
    expect(await h!.context.cookies()).not.toContainEqual(expect.objectContaining({ name: 'is_developer' }));

    answer = 'ok';
    await button(page, 'Authenticate').click();
    await page.getByRole('heading', { name: 'My Applications' }).waitFor();
    // (The engine may send a request again on its own when the connection was dropped.)
    const checks = h!.service.requestsTo('POST', '/api/zandel_apps/developer_api_exists');
    for (const check of checks) {
      expect(check.headers['content-type']).toBe('application/json');
      expect(check.headers.fw).toBeUndefined();
      expect(check.json()).toEqual({ developer_api_key: KEY });
    }
    expect((await h!.service.waitForRequest('GET', '/api/zandel_apps/get_developers_frontends')).headers['developer-api']).toBe(KEY);
    expect((await h!.context.cookies()).find((cookie) => cookie.name === 'developer_api')?.value).toBe(KEY);
  });
});

describe('console', () => {
  test('lists the apps, filters them and opens one with its denial reasons and messages', async () => {
    const page = await openPlatform({ cookies: { is_developer: 'true', developer_api: KEY } });
    serveApps(
      [
        backend({}),
        backend({ app_id: 'app-2', app_name: 'notes', authorized: 'DENIED', app_status: '', actions: [] }),
        backend({ app_id: 'app-3', app_name: 'quotes', authorized: 'TRUE' }),
      ],
      [frontend({}), frontend({ app_name: 'notes', authorized: 'DENIED', build_id: 'STAGING:42' })],
    );
    h!.service.handle('POST', '/api/zandel_apps/reason_for_backend_denial', () => ({ json: { Reason: 'The description is missing.' } }));
    h!.service.handle('POST', '/api/zandel_apps/reason_for_frontend_denial', () => ({ json: { Reason: 'The layout breaks on small screens.' } }));
    h!.service.handle('POST', '/api/zandel_apps/get_communications', (request) => ({
      json: {
        Communications:
          (request.json() as { app_id: string }).app_id === 'app-2'
            ? [
                { from: 'reviewer', message: 'Please add a description.\nAnd fix the layout.' },
                { from: 'dev', message: 'On it.' },
              ]
            : [],
      },
    }));
    await button(page, /Developer/).click();
    await page.getByRole('heading', { name: 'My Applications' }).waitFor();
    const rows = page.getByRole('listitem');
    await rows.first().waitFor();
    expect(await rows.allInnerTexts()).toHaveLength(1);
    expect(await rows.first().innerText()).toContain('weather');
    await snapshot(page, 'developer-console-list');

    await button(page, 'Pending/Dev').click();
    await page.getByText('quotes').waitFor();
    expect((await rows.allInnerTexts()).map((text) => text.split('\n')[0])).toEqual(['notes', 'quotes']);
    // "TRUE" is authorized for the badge but not released.
    expect(await rows.nth(1).innerText()).toContain('BACKEND AUTHORIZED');

    await rows.first().click();
    await page.getByText('The description is missing.').waitFor();
    await page.getByText('The layout breaks on small screens.').waitFor();
    await page.getByText('Please add a description.').waitFor();
    expect(await page.getByText('Authorization Denied', { exact: true }).count()).toBe(3); // two reason boxes and the chip
    expect(await page.getByText('Please add a description.').innerText()).toBe('Please add a description.\nAnd fix the layout.');
    expect(await page.locator('[data-from="dev"]').innerText()).toContain('On it.');
    const frontendReason = await h!.service.waitForRequest('POST', '/api/zandel_apps/reason_for_frontend_denial');
    expect(frontendReason.json()).toEqual({ build_id: 'STAGING:42', app_name: 'notes' });
    expect(frontendReason.headers['developer-api']).toBe(KEY);
    expect(frontendReason.headers['content-type']).toBe('application/json');
    // The newest message is scrolled into view.
    await page.waitForFunction(() => {
      const area = document.querySelector('[data-testid="message-area"]')!;
      const end = area.lastElementChild!.getBoundingClientRect();
      return end.bottom <= window.innerHeight + 1 && end.bottom >= 0;
    });
    await snapshot(page, 'developer-app-detail');
    await page.setViewportSize({ width: 600, height: 850 });
    await page.getByText('main.py (Read-Only)').waitFor();
    await snapshot(page, 'developer-app-detail-narrow');
  });

  test('takes a frontend offline through the dialog and live again', async () => {
    const page = await openPlatform({ cookies: { is_developer: 'true', developer_api: KEY } });
    serveApps([backend({})], [frontend({})]);
    let offlineAnswer: 'refuse' | 'ok' = 'refuse';
    h!.service.handle('POST', '/api/zandel_apps/set_frontend_to_not_live', () => (offlineAnswer === 'refuse' ? { status: 500 } : { json: {} }));
    await button(page, /Developer/).click();
    await page.getByRole('button', { name: /weather/ }).click();
    await page.getByRole('link', { name: `${HOSTING}/weather/current` }).waitFor();

    await button(page, 'Set Status to Not Live').click();
    const dialog = page.getByRole('dialog', { name: 'Take Frontend Offline?' });
    await dialog.waitFor();
    await snapshot(page, 'developer-offline-dialog');
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    await expect.poll(() => alerts).toEqual(['Server failed to update status.']);
    expect(await dialog.isVisible()).toBe(true);

    offlineAnswer = 'ok';
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    await dialog.waitFor({ state: 'detached' });
    await page.getByText('Not Live (Offline)').waitFor();
    const offline = h!.service.requestsTo('POST', '/api/zandel_apps/set_frontend_to_not_live');
    expect(offline[1].json()).toEqual({ app_name: 'weather', app_id: 'app-1' });

    await button(page, 'Set Status to Live').click();
    await page.getByText('Live', { exact: true }).waitFor();
    expect((await h!.service.waitForRequest('POST', '/api/zandel_apps/set_frontend_to_live')).headers['developer-api']).toBe(KEY);
    await button(page, 'Set Status to Not Live').waitFor();
  });

  test('sends a reviewer message; a refusal keeps the text, a lost connection says so', async () => {
    const page = await openPlatform({ cookies: { is_developer: 'true', developer_api: KEY } });
    serveApps([backend({})], []);
    h!.service.handle('POST', '/api/zandel_apps/get_communications', () => ({ json: { Communications: [] } }));
    let sendAnswer: 'refuse' | 'drop' | 'ok' = 'refuse';
    h!.service.handle('POST', '/api/zandel_apps/send_reviewer_message', () =>
      sendAnswer === 'refuse' ? { status: 400 } : sendAnswer === 'drop' ? { destroy: true } : { json: {} },
    );
    await button(page, /Developer/).click();
    await page.getByRole('button', { name: /weather/ }).click();
    await page.getByText('No messages yet. Start the conversation.').waitFor();
    const box = page.getByLabel('Message to the reviewer');
    await box.fill('hello');
    await box.press('Shift+Enter');
    await box.pressSequentially('reviewer');
    expect(await box.inputValue()).toBe('hello\nreviewer');
    await box.press('Enter');
    await expect.poll(() => h!.service.requestsTo('POST', '/api/zandel_apps/send_reviewer_message').length).toBe(1);
    await button(page, 'Send message').and(page.locator(':enabled')).waitFor();
    expect(await box.inputValue()).toBe('hello\nreviewer');
    expect(alerts).toEqual([]);

    sendAnswer = 'drop';
    await box.press('Enter');
    await expect.poll(() => alerts).toEqual(['Failed to send message.']);
    expect(await box.inputValue()).toBe('hello\nreviewer');

    sendAnswer = 'ok';
    await box.press('Enter');
    await page.locator('[data-from="dev"]').waitFor();
    expect(await box.inputValue()).toBe('');
    const sent = h!.service.requestsTo('POST', '/api/zandel_apps/send_reviewer_message')[2];
    expect(sent.headers.from).toBe('dev');
    expect(sent.headers['developer-api']).toBe(KEY);
    const body = sent.json() as Record<string, string>;
    expect(body.message).toBe('hello\nreviewer');
    expect(body.timestamp).toMatch(/^\d{2}\/\d{2}\/\d{4}, \d{2}:\d{2}:\d{2}$/);
  });
});

describe('marketplace', () => {
  test('reloads on every visit with no client headers, keeps the last list meanwhile, and opens a live app in the window', async () => {
    const page = await openPlatform();
    const apps = [
      { id: 'l1', name: 'weather', category: 'Utilities', author: 'ada', description: 'Weather lookups for any city.' },
      { id: 'l2', name: 'quotes', category: 'Finance', author: 'grace', description: 'Stock quotes with charts.' },
      { id: 'l3', name: 'notes', category: 'Productivity', author: 'linus', description: 'Quick notes in the browser.' },
    ];
    let visits = 0;
    let releaseSecond: () => void = () => {};
    const secondArrives = new Promise<void>((resolve) => (releaseSecond = resolve));
    h!.service.handle('GET', '/api/zandel_apps/live_apps', async () => {
      visits += 1;
      if (visits === 1) return { json: { Apps: apps } };
      await secondArrives;
      return { status: 502 };
    });
    await button(page, /Explore/).click();
    await page.getByText('Stock quotes with charts.').waitFor();
    await snapshot(page, 'developer-marketplace');
    const [first] = h!.service.requestsTo('GET', '/api/zandel_apps/live_apps');
    for (const name of ['fw', 'account-id', 'developer-api', 'content-type']) expect(first.headers[name]).toBeUndefined();

    await button(page, 'Back').click();
    await button(page, /Explore/).click();
    await expect.poll(() => visits).toBe(2);
    expect(await page.getByText('Stock quotes with charts.').isVisible()).toBe(true);
    releaseSecond();
    await expect.poll(() => alerts).toEqual(['Something went wrong!']);
    expect(await page.getByText('Stock quotes with charts.').isVisible()).toBe(true);

    // Picking an app replaces the application's page with the app's public page.
    await page.route(`${HOSTING}/**`, (route) => route.fulfill({ contentType: 'text/html', body: '<h1>Weather app</h1>' }));
    await page.getByRole('button', { name: /Weather lookups/ }).click();
    await page.waitForURL(`${HOSTING}/weather/current`);
    await page.getByRole('heading', { name: 'Weather app' }).waitFor();
  });
});
