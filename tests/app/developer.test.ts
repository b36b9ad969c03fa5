// The apps platform inside the real app: a developer registration survives a restart of
// the program through the developer cookies of the web view's cookie store.
import { describe, expect, it } from 'vitest';
import { appOrigin, settle, waitFor, waitForText } from './harness';
import { appSuite } from './suite';
import type { Session } from './webdriver';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-dev-7', username: 'Ada', email: 'ada@example.com' };
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

const buttonByText = (text: string) => `//button[normalize-space()="${text}"]`;

async function openDeveloperView(app: Session): Promise<void> {
  await waitForText(app, 'Welcome back');
  await app.click('//button[starts-with(@aria-label, "Zandel Apps ")]', 'xpath');
  await waitForText(app, 'SELECT AN INTERFACE');
  await app.click('//button[.//span[normalize-space()="Developer"]]', 'xpath');
}

describe('apps platform in the real app', () => {
  const suite = appSuite({ fakeService: true, endAfterEach: true });

  it('keeps a registration across a restart through the developer cookies', async () => {
    const { service } = suite;
    service.reset();
    let app = await suite.launch();
    await app.navigate(`${appOrigin}/login/`);
    await settle(app);
    await app.execute(`for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);`, SIGNED_IN);
    await app.navigate(`${appOrigin}/`);
    await openDeveloperView(app);
    await waitForText(app, 'Developer Access');
    await app.click(buttonByText('Initialize Account'), 'xpath');
    await waitForText(app, 'My Applications');

    const [registration] = service.requestsTo('POST', '/api/zandel_apps/register_developer');
    const key = (registration.json() as { developer_api_key: string }).developer_api_key;
    expect(key).toMatch(UUID_V4);
    expect(registration.headers.fw).toBe('yes');
    expect(registration.headers['account-id']).toBeUndefined();
    const cookie = await app.execute<string>('return document.cookie');
    expect(cookie).toContain('is_developer=true');
    expect(cookie).toContain(`developer_api=${key}`);
    await suite.end();

    // The next start of the program reads the developer state from the stored cookies.
    service.reset();
    app = await suite.launch();
    await app.navigate(`${appOrigin}/`);
    await openDeveloperView(app);
    await waitForText(app, 'My Applications');
    const backends = await waitFor(() => service.requestsTo('GET', '/api/zandel_apps/get_developers_backends')[0], 'the app list request');
    expect(backends.headers['developer-api']).toBe(key);
    expect(service.requestsTo('POST', '/api/zandel_apps/register_developer')).toHaveLength(0);
    // The key card shows once the list has loaded (a spinner stands there meanwhile).
    await waitFor(async () => ((await app.execute<boolean>(`return document.querySelector('button[aria-label="Reveal Key"]') !== null`)) ? true : undefined), 'the key card');
    await app.click('//button[@aria-label="Reveal Key"]', 'xpath');
    expect(await app.execute<string>(`return document.querySelector('[data-testid="developer-key"]').textContent`)).toBe(key);
  });
});
