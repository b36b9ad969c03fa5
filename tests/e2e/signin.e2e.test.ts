import type { Page } from 'playwright-core';
import { DEFAULT_ACCOUNT, openApp, type OpenedApp } from './harness';

// The sign-in screens in Chromium against the fake service and the host stand-in.

let app: OpenedApp | undefined;
let alerts: string[] = [];

afterEach(async () => {
  await app?.close();
  app = undefined;
});

async function open(path: '/login' | '/signup', storage?: Record<string, string>): Promise<OpenedApp> {
  app = await openApp({ path, storage });
  alerts = [];
  // Blocking message boxes: remember the text and close them.
  app.page.on('dialog', (dialog) => {
    alerts.push(dialog.message());
    void dialog.accept();
  });
  return app;
}

async function storedSession(page: Page) {
  return page.evaluate(() => ({
    logged_in: localStorage.getItem('logged_in'),
    account_id: localStorage.getItem('account_id'),
    username: localStorage.getItem('username'),
    email: localStorage.getItem('email'),
  }));
}

const defaultSession = {
  logged_in: 'true',
  account_id: DEFAULT_ACCOUNT.AccountID,
  username: DEFAULT_ACCOUNT.Username,
  email: DEFAULT_ACCOUNT.Email,
};

async function reachesRoot(page: Page) {
  await page.waitForURL((url) => url.pathname === '/');
}

const generalMessage = (page: Page) => page.getByRole('alert');

describe('login with email and password', () => {
  it('signs in, stores the four keys and reaches /', async () => {
    const { page, service } = await open('/login');
    await page.locator('#login-email').fill('ada@example.com');
    await page.locator('#login-password').fill('correct horse');
    await page.screenshot({ path: '/tmp/login-email.png' });
    await page.getByRole('button', { name: 'Log In' }).click();

    await reachesRoot(page);
    expect(await storedSession(page)).toEqual(defaultSession);
    const sent = await service.waitForRequest('POST', '/api/login');
    expect(sent.headers).toMatchObject({ 'content-type': 'application/json', fw: 'yes', sm: 'web', un: 'ada@example.com', pw: 'correct horse' });
  });

  it('shows "Incorrect username or password." when the service refuses', async () => {
    const { page, service } = await open('/login');
    service.handle('POST', '/api/login', () => ({ status: 401, json: {} }));
    await page.locator('#login-email').fill('ada@example.com');
    await page.locator('#login-password').fill('wrong password');
    await page.getByRole('button', { name: 'Log In' }).click();
    await expect.poll(() => generalMessage(page).textContent()).toBe('Incorrect username or password.');
    expect(await storedSession(page)).toMatchObject({ logged_in: null });
  });

  it('takes the exception path before sending a password the headers cannot carry', async () => {
    const { page, service } = await open('/login');
    await page.locator('#login-email').fill('ada@example.com');
    await page.locator('#login-password').fill('password😀');
    await page.getByRole('button', { name: 'Log In' }).click();

    await expect.poll(() => generalMessage(page).textContent()).toBe('Something went wrong. Try again.');
    expect(alerts).toHaveLength(1);
    expect(alerts[0]).toMatch(/ISO-8859-1/);
    expect(service.requestsTo('POST', '/api/login')).toEqual([]);
    await expect.poll(() => page.getByRole('button', { name: 'Log In' }).isEnabled()).toBe(true);
  });

  it('does nothing when Enter is pressed in a field', async () => {
    const { page, service } = await open('/login');
    service.handle('POST', '/api/login', () => ({ status: 401, json: {} }));
    await page.locator('#login-email').fill('ada@example.com');
    await page.locator('#login-password').fill('correct horse');
    await page.locator('#login-email').press('Enter');
    await page.locator('#login-password').press('Enter');
    // The button's request is the first and only one: Enter sent nothing before it.
    await page.getByRole('button', { name: 'Log In' }).click();
    await expect.poll(() => generalMessage(page).textContent()).toBe('Incorrect username or password.');
    expect(service.requestsTo('POST', '/api/login')).toHaveLength(1);
    expect(new URL(page.url()).pathname).toBe('/login');
  });
});

describe('login with the account ID', () => {
  async function logInWithAccountId(page: Page, accountId: string) {
    await page.getByRole('button', { name: 'Use Account ID' }).click();
    await page.locator('#account-id').fill(accountId);
    await page.getByRole('button', { name: 'Log In' }).click();
  }

  it('looks the identifier up after a warm-up answered 500 and signs in with the typed identifier', async () => {
    const { page, service } = await open('/login');
    service.handle('GET', '/api/test67', () => ({ status: 500, text: 'cold' }));
    await logInWithAccountId(page, 'ACC-TYPED');

    await reachesRoot(page);
    expect(await storedSession(page)).toEqual({ ...defaultSession, account_id: 'ACC-TYPED' });
    const lookup = await service.waitForRequest('GET', '/api/does_account_id_exist');
    expect(lookup.headers).toMatchObject({ fw: 'yes', 'account-id': 'ACC-TYPED' });
  });

  it('shows "No account found with this Account ID." for an unknown identifier', async () => {
    const { page, service } = await open('/login');
    service.handle('GET', '/api/does_account_id_exist', () => ({ status: 404, json: {} }));
    await logInWithAccountId(page, 'NOPE');
    await expect.poll(() => generalMessage(page).textContent()).toBe('No account found with this Account ID.');
    expect(await storedSession(page)).toMatchObject({ logged_in: null, account_id: null });
  });

  it('does not look up when the warm-up cannot be sent', async () => {
    const { page, service } = await open('/login');
    service.handle('GET', '/api/test67', () => ({ destroy: true }));
    await logInWithAccountId(page, 'ACC-1');
    await expect.poll(() => generalMessage(page).textContent()).toBe('Something went wrong. Try again.');
    expect(alerts).toHaveLength(1);
    expect(service.requestsTo('GET', '/api/does_account_id_exist')).toEqual([]);
  });

  it('shows the "Locate Account ID" dialog', async () => {
    const { page } = await open('/login');
    await page.getByRole('button', { name: 'Use Account ID' }).click();
    await page.screenshot({ path: '/tmp/login-account-id.png' });
    await page.getByRole('button', { name: 'Where to find Account ID?' }).click();
    const dialog = page.getByRole('dialog', { name: 'Locate Account ID' });
    await dialog.waitFor();
    await page.screenshot({ path: '/tmp/login-dialog.png' });
    await page.getByRole('button', { name: 'Got it' }).click();
    await dialog.waitFor({ state: 'detached' });
  });
});

describe('login with Google', () => {
  async function pressGoogle(app: OpenedApp): Promise<string> {
    await app.page.getByRole('button', { name: 'Google' }).click();
    const opened = await app.host.waitForCall('plugin:shell|open');
    return String(opened.args.path);
  }

  it('signs in with a redirect that brings back the code and the state', async () => {
    const opened = await open('/login');
    const authorization = new URL(await pressGoogle(opened));
    expect(opened.host.calls('plugin:oauth|start')[0].args).toEqual({ config: { ports: [3000] } });
    expect(authorization.searchParams.get('redirect_uri')).toBe('http://localhost:3000');
    const state = authorization.searchParams.get('state');

    await opened.host.emit('oauth://url', `http://localhost:3000/?code=4%2Fcode&state=${state}`);
    await reachesRoot(opened.page);
    expect(await storedSession(opened.page)).toEqual(defaultSession);
    const sent = await opened.service.waitForRequest('POST', '/api/login_with_google2');
    expect(sent.json()).toEqual({ google_auth_code: '4/code' });
    expect(sent.headers).toMatchObject({ 'content-type': 'application/json', fw: 'yes', sm: 'web' });
  });

  it.each([
    ['a wrong state', () => 'http://localhost:3000/?code=abc&state=forged'],
    ['an error redirect', (state: string | null) => `http://localhost:3000/?error=access_denied&state=${state}`],
  ])('shows "Invalid OAuth redirect." for %s', async (_case, redirect) => {
    const opened = await open('/login');
    const state = new URL(await pressGoogle(opened)).searchParams.get('state');
    await opened.host.emit('oauth://url', redirect(state));
    await expect.poll(() => generalMessage(opened.page).textContent()).toBe('Invalid OAuth redirect.');
    expect(opened.service.requestsTo('POST', '/api/login_with_google2')).toEqual([]);
  });

  it('shows "Could not start Google login." for a second press while the first listener waits', async () => {
    const opened = await open('/login');
    await pressGoogle(opened);
    opened.host.respond('plugin:oauth|start', { error: 'no port could be bound' });
    await opened.page.getByRole('button', { name: 'Google' }).click();

    await expect.poll(() => generalMessage(opened.page).textContent()).toBe('Could not start Google login.');
    expect(alerts).toEqual(['no port could be bound']);
    expect(opened.host.calls('plugin:event|listen')).toHaveLength(1);
  });
});

describe('screens and links', () => {
  it('loads the signup page through the ordinary "Sign Up" link, and back through "Log In"', async () => {
    const { page } = await open('/login');
    await page.evaluate(() => Object.assign(window, { loadedBefore: true }));
    await page.getByRole('link', { name: 'Sign Up' }).click();
    await page.waitForURL((url) => url.pathname === '/signup');
    await page.getByRole('heading', { name: 'Create Account' }).waitFor();
    expect(await page.evaluate(() => 'loadedBefore' in window)).toBe(false);

    await page.getByRole('link', { name: 'Log In' }).click();
    await page.waitForURL((url) => url.pathname === '/login');
  });

  it.each([
    ['/login', 'yes'],
    ['/signup', 'true'],
  ] as const)('%s sends a visitor whose flag reads %j to /', async (path, flag) => {
    const { page } = await open(path, { logged_in: flag, username: 'ada', email: 'ada@example.com', account_id: 'ACC-1' });
    await reachesRoot(page);
  });
});

describe('signup', () => {
  it('creates the account, refuses a wrong code, then accepts the right one', async () => {
    const { page, service } = await open('/signup');
    service.handle('POST', '/api/csu', () => ({ json: { Message: 'NEW-ACCOUNT-7' } }));
    let attempts = 0;
    service.handle('POST', '/api/csu2', () => ({ status: ++attempts === 1 ? 400 : 200 }));

    await page.locator('#username').fill('jdoe');
    await page.locator('#signup-email').fill('jdoe@example.com');
    await page.locator('#signup-password').fill('password');
    await page.locator('#confirm-password').fill('password');
    await page.screenshot({ path: '/tmp/signup-form.png' });
    await page.getByRole('button', { name: 'Sign Up' }).click();

    await page.getByText('A code was sent to jdoe@example.com').waitFor();
    const created = await service.waitForRequest('POST', '/api/csu');
    expect(created.headers).toMatchObject({
      fw: 'yes',
      'n-un': 'jdoe',
      'n-pw': 'password',
      'n-em': 'jdoe@example.com',
      'n-cip': '0.0.0.0',
      sm: 'web',
      'user-id': '',
      'device-id': '',
    });

    await page.locator('#code').fill('111111');
    await page.getByRole('button', { name: 'Confirm' }).click();
    await page.getByText('Invalid code. Try again.').waitFor();
    await page.screenshot({ path: '/tmp/signup-confirm.png' });

    await page.locator('#code').fill('222222');
    await page.getByRole('button', { name: 'Confirm' }).click();
    await reachesRoot(page);
    expect(await storedSession(page)).toEqual({
      logged_in: 'true',
      account_id: 'NEW-ACCOUNT-7',
      username: 'jdoe',
      email: 'jdoe@example.com',
    });
    expect(service.requestsTo('POST', '/api/csu2').map((request) => request.headers.uic)).toEqual(['111111', '222222']);
  });

  it('shows the sign-up refusal as the general message', async () => {
    const { page, service } = await open('/signup');
    service.handle('POST', '/api/csu', () => ({ status: 409, json: {} }));
    await page.locator('#username').fill('jdoe');
    await page.locator('#signup-email').fill('jdoe@example.com');
    await page.locator('#signup-password').fill('password');
    await page.locator('#confirm-password').fill('password');
    await page.getByRole('button', { name: 'Sign Up' }).click();
    await expect.poll(() => generalMessage(page).textContent()).toBe('Something went wrong signing you up. Try again.');
  });
});
