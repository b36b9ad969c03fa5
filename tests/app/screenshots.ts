// Pictures of the real window, for docs/screenshots/.
//
//   npx jiti tests/app/screenshots.ts
//
// Needs the test build (build-test/shell/zandel, pages pointing at the fake service on
// 127.0.0.1:47810), Xvfb, WebKitWebDriver and ImageMagick's `convert`. Runs the app under
// Xvfb with the e2e layer's fake Service API and saves each screen with WebDriver's
// screenshot of the web view. Not part of the test run.
import { appOrigin, settle, waitFor, waitForText, type FakeServiceRun } from './harness';
import type { Session } from './webdriver';
import { byText, runScreenshots, shoot } from './screenshotKit';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-ada-7', username: 'Ada', email: 'ada@example.com' };
const SHARED = [
  { id: 'share-1', title: 'Quarterly plan' },
  { id: 'share-2', title: 'Reading list' },
];
const RECENTS = [
  { name: 'Notara', description: 'Opened Notara', icon: '/media/notara-logo.svg' },
  { name: 'Ilvo', description: 'Opened Ilvo', icon: '/media/ilvo-logo.svg' },
];

/** An XPath for the input that the label reading `label` names. */
const fieldLabelled = (label: string) => `//input[@id=//label[normalize-space()="${label}"]/@for]`;

async function size(app: Session, width: number): Promise<void> {
  await app.setWindowRect({ width, height: 850 });
  await waitFor(async () => ((await app.execute<number>('return window.innerWidth')) === width ? true : undefined), `width ${width}`);
}

// `expectAlert`: the page opens a message box while it loads, so it cannot be waited for.
async function open(app: Session, path: string, storage: Record<string, string> | null, expectAlert = false): Promise<void> {
  await acceptAlerts(app);
  // The not-found page starts no requests and sends nobody anywhere.
  await app.navigate(`${appOrigin}/404`);
  await settle(app);
  await app.execute(
    `localStorage.clear(); for (const [k, v] of Object.entries(arguments[0] || {})) localStorage.setItem(k, v);`,
    storage,
  );
  await app.navigate(`${appOrigin}${path}`);
  if (!expectAlert) await settle(app);
}

// WebKitWebDriver calls some buttons of the settings panel (rows scrolled inside the
// panel, the confirmation dialogs' "No") not interactable; a script click reaches them.
async function clickByScript(app: Session, xpath: string): Promise<void> {
  try {
    await app.click(xpath, 'xpath');
    return;
  } catch (error) {
    if (!String(error).includes('not interactable')) throw error;
  }
  await app.execute(
    `document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue.click()`,
    xpath,
  );
}

async function acceptAlerts(app: Session): Promise<string[]> {
  const texts: string[] = [];
  for (;;) {
    const text = await app.alertText().catch(() => undefined);
    if (text === undefined) return texts;
    texts.push(text);
    await app.acceptAlert();
  }
}

async function signInScreens(app: Session, fake: FakeServiceRun): Promise<void> {
  fake.service.reset();
  await open(app, '/login', null);
  await waitForText(app, 'Welcome Back');
  await shoot(app, 'login');
  await app.click(byText('Use Account ID'), 'xpath');
  await app.type('#account-id', 'ACC-1234');
  await shoot(app, 'login-account-id');
  await app.click(byText('Where to find Account ID?'), 'xpath');
  await waitForText(app, 'Got it');
  await shoot(app, 'login-locate-account-id');
  await app.click(byText('Got it'), 'xpath');

  fake.service.handle('POST', '/api/csu2', () => ({ status: 400 }));
  await open(app, '/signup', null);
  await app.type('#username', 'jdoe');
  await app.type('#signup-email', 'jdoe@example.com');
  await app.type('#signup-password', 'password');
  await app.type('#confirm-password', 'password');
  await shoot(app, 'signup-form');
  await app.click(byText('Sign Up'), 'xpath');
  await waitForText(app, 'A code was sent to jdoe@example.com');
  await app.type('#code', '111111');
  await app.click(byText('Confirm'), 'xpath');
  await waitForText(app, 'Invalid code. Try again.');
  await shoot(app, 'signup-code');
}

async function homeScreens(app: Session, fake: FakeServiceRun): Promise<void> {
  fake.service.reset();
  fake.service.handle('GET', '/api/user', () => ({ json: { UserInfo: { AccountID: 'acc-ada-7', Username: 'Ada', Email: 'ada@example.com' } } }));
  await open(app, '/', { ...SIGNED_IN, app_recents: JSON.stringify(RECENTS) });
  await waitForText(app, 'Welcome back, Ada');
  await waitFor(() => app.execute<boolean>(`return document.querySelector('.recharts-line-curve') ? true : undefined`), 'the chart');
  await shoot(app, 'home-wide');
  await size(app, 600);
  await shoot(app, 'home-narrow');
  await size(app, 850);

  fake.service.reset();
  fake.service.handle('GET', '/api/user', () => ({ hang: true }));
  await open(app, '/', SIGNED_IN);
  await waitFor(() => app.execute<boolean>(`return document.querySelector('[data-testid="loading-skeleton"]') ? true : undefined`), 'the skeleton');
  await shoot(app, 'loading-skeleton');
  // Leaving the page while its request hangs: WebKit fails the request and the page
  // reports it in a message box as the document unloads.
  await app.navigate(`${appOrigin}/404`);
  console.log('message boxes on leaving the loading dashboard:', await acceptAlerts(app));
  await settle(app);

  fake.service.reset();
  fake.service.handle('GET', '/api/user', () => ({ status: 500, json: {} }));
  await open(app, '/', SIGNED_IN, true);
  await waitFor(async () => ((await acceptAlerts(app)).length > 0 ? true : undefined), 'the start-up message box');
  await waitForText(app, 'There was an issue loading your account information');
  await waitForText(app, 'Welcome back, Ada');
  await shoot(app, 'account-error-banner');
}

async function settingsScreens(app: Session, fake: FakeServiceRun): Promise<void> {
  fake.service.reset();
  fake.service.handle('GET', '/api/user', () => ({ json: { UserInfo: { AccountID: 'acc-ada-7', Username: 'Ada', Email: 'ada@example.com' } } }));
  await open(app, '/', { ...SIGNED_IN, shared_documents: JSON.stringify(SHARED) });
  await waitForText(app, 'Welcome back, Ada');
  await app.click('button[aria-label$="account settings"]');
  await waitForText(app, 'Update Username');
  await shoot(app, 'settings-main');
  const back = () => app.click('[role="dialog"] button[aria-label="Back"]');

  await app.click(byText('Update Username'), 'xpath');
  // Three backspaces remove the current name "Ada" first.
  await app.type(fieldLabelled('New Username'), '\uE003\uE003\uE003Ada Lovelace', 'xpath');
  await shoot(app, 'settings-username');
  await back();

  await app.click(byText('Update Email'), 'xpath');
  await app.type(fieldLabelled('New Email Address'), 'ada@new.example.com', 'xpath');
  await shoot(app, 'settings-email');
  await app.click(byText('SEND VERIFICATION CODE'), 'xpath');
  await waitForText(app, 'Code sent to');
  await shoot(app, 'settings-email-code');
  await back();

  await app.click(byText('Update Password'), 'xpath');
  await app.type(fieldLabelled('Current Password'), 'old-secret', 'xpath');
  await shoot(app, 'settings-password');
  await back();

  await app.click(byText('Manage Shared Documents'), 'xpath');
  await waitForText(app, 'Quarterly plan');
  await shoot(app, 'settings-shared-documents');
  await back();

  await app.click(byText('Privacy Policy'), 'xpath');
  await shoot(app, 'settings-privacy-chooser');
  await app.click(byText('CANCEL'), 'xpath');
  await app.click(byText('Terms & Conditions'), 'xpath');
  await shoot(app, 'settings-terms-chooser');
  await app.click(byText('CANCEL'), 'xpath');

  await app.click(byText('Logout'), 'xpath');
  await waitForText(app, 'Are You Sure?');
  await shoot(app, 'settings-logout');
  await clickByScript(app, byText('No'));
  await clickByScript(app, byText('Delete Account'));
  await shoot(app, 'settings-delete-account');
  await clickByScript(app, byText('No'));

  await size(app, 600);
  await app.execute(`document.querySelector('[role="dialog"] .overflow-y-auto').scrollTop = 0`);
  await shoot(app, 'settings-main-narrow');
  await size(app, 850);
}

async function chatScreens(app: Session, fake: FakeServiceRun): Promise<void> {
  fake.service.reset();
  await open(app, '/', SIGNED_IN);
  await waitForText(app, 'Welcome back, Ada');
  await app.click('button[aria-label^="Ilvo "]');
  await waitForText(app, 'Sample thread');
  await app.click('//nav[@aria-label="Threads"]//button[contains(., "Sample thread")]', 'xpath');
  fake.service.handle('POST', '/api/send_aichat', () => ({
    chunks: ['data: Sure.\n', 'data: Here is\n', 'data: a streamed\n', 'data: answer from the service.\n', 'data: [DONE]\n'],
    delayMs: 150,
  }));
  await app.type('input[placeholder="Input command or query..."]', 'Tell me something\uE007');
  await waitForText(app, 'Sure. Here is a streamed answer from the service.');
  await shoot(app, 'chat-wide');

  await size(app, 600);
  await open(app, '/', SIGNED_IN);
  await waitForText(app, 'Welcome back, Ada');
  await app.click('button[aria-label^="Ilvo "]');
  await waitForText(app, 'Ilvo Mobile');
  await shoot(app, 'chat-narrow-list');
  await app.click('//button[contains(., "Sample thread")]', 'xpath');
  await app.type('input[placeholder="Enter prompt..."]', 'And on a narrow window?');
  await app.click('//button[@aria-label="Send" or normalize-space()="Send"]', 'xpath');
  await waitForText(app, 'Sure. Here is a streamed answer from the service.');
  await shoot(app, 'chat-narrow');
  await size(app, 850);
}

await runScreenshots(async (app, fake) => {
  await signInScreens(app, fake);
  await homeScreens(app, fake);
  await settingsScreens(app, fake);
  await chatScreens(app, fake);
});
