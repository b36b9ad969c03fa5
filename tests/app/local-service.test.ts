// The real app against the real zandel-service, started the way scripts/run.sh starts
// them: the service on its port (ready once GET /api/test67 answers 200, log in the
// state folder, data in the default folder under XDG_DATA_HOME), then the app. A sign-up
// with the code from the service's log, a chat answer from a fake model, and after both
// programs restart, the account and the thread are still there.
import { mkdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import holdRunLock from '../e2e/harness/runLock';
import { DEFAULT_MODEL_PIECES, FakeModel } from '../e2e-service/harness/fakeModel';
import { LocalService } from '../e2e-service/harness/localService';
import { appOrigin, logInThroughForm, settle, waitFor, waitForText } from './harness';
import { appSuite } from './suite';
import type { Session } from './webdriver';

// The address the test build's pages call (the fake service's port in the other app
// tests); the real service takes its place here, under the same machine-wide lock.
const SERVICE_PORT = Number(process.env.ZANDEL_APP_SERVICE_PORT ?? 47810);
const EMAIL = 'lin@example.com';
const PASSWORD = 'a long passphrase';
const WIDE_INPUT = 'input[placeholder="Input command or query..."]';
const ENTER = '\uE007';

const bubbleTexts = (app: Session) =>
  app.execute<string[]>(`return [...document.querySelectorAll('[data-testid$="bubble"]')].map((b) => b.textContent.trim())`);

/** Clicks the element at the XPath `path` once it is there (the view may still be drawing). */
async function clickWhenThere(app: Session, path: string): Promise<void> {
  await waitFor(() => app.click(path, 'xpath').then(() => true, () => undefined), `the element ${path}`);
}

/** Types into the element at `selector` once it is there (WebDriver's find sometimes misses it for a moment while the view redraws). */
async function typeWhenThere(app: Session, selector: string, text: string): Promise<void> {
  await waitFor(() => app.type(selector, text).then(() => true, () => undefined), `the element ${selector}`);
}

const clickButton = (app: Session, text: string) => clickWhenThere(app, `//button[normalize-space()="${text}" and not(@disabled)]`);

describe('the app with its local service', () => {
  const suite = appSuite();
  const model = new FakeModel();
  let service: LocalService;
  let releaseLock: (() => Promise<void>) | undefined;

  beforeAll(async () => {
    releaseLock = await holdRunLock();
    await model.start();
    const stateDir = join(suite.desktop.root, 'state', 'com.velmora.zandel');
    mkdirSync(stateDir, { recursive: true, mode: 0o700 });
    service = new LocalService({
      port: SERVICE_PORT,
      env: {
        XDG_DATA_HOME: suite.desktop.dataHome,
        ZANDEL_LLM_BASE_URL: model.baseUrl,
        ZANDEL_LLM_MODEL: 'fake-model-1',
      },
      logFile: join(stateDir, 'service.log'),
    });
  });
  afterAll(async () => {
    await suite.end();
    await service?.stop();
    await model.stop();
    await releaseLock?.();
  });

  /** Service first, then the app against it, as scripts/run.sh does. */
  async function startBoth(): Promise<Session> {
    await service.start();
    return suite.launch();
  }

  /** The app quits, then the service stops (run.sh stops it when the app exits). */
  async function stopBoth(): Promise<void> {
    await suite.end();
    await service.stop();
  }

  async function openIlvo(app: Session): Promise<void> {
    await app.click('button[aria-label^="Ilvo "]');
    await waitFor(() => app.execute<boolean>(`return document.querySelector('nav[aria-label="Threads"]') !== null || undefined`), 'the thread list');
  }

  it('signs up with the code from the log, chats, and finds both again after a restart', async () => {
    let app = await startBoth();
    await app.navigate(`${appOrigin}/signup/`);
    await settle(app);
    await app.type('#username', 'lin');
    await app.type('#signup-email', EMAIL);
    await app.type('#signup-password', PASSWORD);
    await app.type('#confirm-password', PASSWORD);
    await clickButton(app, 'Sign Up');
    await waitForText(app, `A code was sent to ${EMAIL}`);
    await app.type('#code', await service.signUpCode(EMAIL));
    await clickButton(app, 'Confirm');
    await waitForText(app, 'Welcome back, lin');
    await settle(app);

    await openIlvo(app);
    await clickButton(app, 'New');
    // The pane also shows an input line while the thread list is still loading; the new
    // thread's own is there once its heading is.
    await waitFor(
      () => app.execute<boolean>(`return document.querySelector('section[aria-label="Conversation"] h2')?.textContent === 'New Chat' || undefined`),
      'the new thread',
    );
    await typeWhenThere(app, WIDE_INPUT, 'Say hello' + ENTER);
    const answer = DEFAULT_MODEL_PIECES.join('');
    await waitFor(async () => ((await bubbleTexts(app)).join('|') === `Say hello|${answer}` ? true : undefined), 'the model answer');
    expect(model.requests.some((request) => request.body.stream)).toBe(true);

    await stopBoth();
    // The database is where the service keeps it by default, readable by this user only.
    const folder = join(suite.desktop.dataHome, 'com.velmora.zandel', 'service');
    expect(statSync(folder).mode & 0o777).toBe(0o700);
    expect(statSync(join(folder, 'zandel.sqlite3')).mode & 0o777).toBe(0o600);

    app = await startBoth();
    await app.navigate(`${appOrigin}/`);
    await settle(app);
    await waitForText(app, 'Welcome back, lin');
    await openIlvo(app);
    await waitFor(
      () => app.execute<boolean>(`return document.querySelector('nav[aria-label="Threads"]')?.textContent.includes('Say hello') || undefined`),
      'the stored thread',
    );
    await clickWhenThere(app, '//nav[@aria-label="Threads"]//button[contains(., "Say hello")]');
    await waitFor(async () => ((await bubbleTexts(app)).join('|') === `Say hello|${answer}` ? true : undefined), 'the stored conversation');

    // Signed out, the password still opens the account.
    await app.execute('localStorage.clear()');
    await app.navigate(`${appOrigin}/login/`);
    await settle(app);
    await logInThroughForm(app, EMAIL, PASSWORD);
    await waitForText(app, 'Welcome back, lin');
    expect(service.log).not.toContain(PASSWORD);
  });
});
