import { inject } from 'vitest';
import type { BrowserContext, Cookie, Page } from 'playwright-core';
import { AppServer } from '../../e2e/harness/appServer';
import { closeSharedBrowser, sharedBrowser } from '../../e2e/harness/browser';
import { HostStandIn } from '../../e2e/harness/hostStandIn';
import { APP_ORIGIN } from '../../e2e/harness/origins';
import { FakeModel } from './fakeModel';
import { LocalService, removeFolder, temporaryFolder } from './localService';
import { EXTERNAL_SERVICE_URL, SERVICE_ORIGIN, SERVICE_PORT } from './origins';

export { APP_ORIGIN } from '../../e2e/harness/origins';
export { SERVICE_ORIGIN } from './origins';
export { FakeModel, DEFAULT_MODEL_PIECES } from './fakeModel';
export { LocalService } from './localService';

export interface Stack {
  service: LocalService;
  model: FakeModel;
  /** The service's data folder (fresh for each test file). */
  dataDir: string;
}

export interface OpenedPage {
  page: Page;
  context: BrowserContext;
  host: HostStandIn;
  /** Texts of blocking message boxes, accepted as they appear. */
  alerts: string[];
  consoleErrors: string[];
  pageErrors: string[];
  close(): Promise<void>;
}

export const MODEL_NAME = 'fake-model-1';
/** The model key the service is given; it must reach the model and never the log. */
export const MODEL_KEY = 'sk-test-5f1c2a9e';

const appServer = new AppServer(inject('pagesDir'));
let stack: (Stack & { folder: string }) | null = null;

/**
 * Starts the fake model, the real service on its port with a fresh data folder, and
 * the app server for the private page build. Call once per file (beforeAll).
 */
export async function startStack(): Promise<Stack> {
  if (stack) return stack;
  const folder = temporaryFolder('zandel-e2e-service-');
  const dataDir = `${folder}/data`;
  const model = new FakeModel();
  await model.start(EXTERNAL_SERVICE_URL ? externalModelPort() : 0);
  const service = EXTERNAL_SERVICE_URL ? externalService() : new LocalService({
    port: SERVICE_PORT,
    dataDir,
    env: {
      XDG_DATA_HOME: `${folder}/xdg-data`,
      ZANDEL_SERVICE_EXTRA_ORIGINS: APP_ORIGIN,
      ZANDEL_LLM_BASE_URL: model.baseUrl,
      ZANDEL_LLM_MODEL: MODEL_NAME,
      ZANDEL_LLM_API_KEY: MODEL_KEY,
      ZANDEL_LLM_TIMEOUT: '10',
    },
  });
  stack = { service, model, dataDir, folder };
  await service.start();
  await appServer.start();
  return stack;
}

function requiredSetting(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`ZANDEL_E2E_SERVICE_URL is set, so ${name} must be too`);
  return value;
}

/** The model port the running service was given (its ZANDEL_LLM_BASE_URL). */
function externalModelPort(): number {
  return Number(requiredSetting('ZANDEL_E2E_MODEL_PORT'));
}

/**
 * The service someone else runs: its instances' logs (comma list), and for the
 * reviewer commands the database they share (ZANDEL_DATABASE_URL or
 * ZANDEL_SERVICE_DATA_DIR, passed on as given). The model key and name must be
 * this file's MODEL_KEY and MODEL_NAME.
 */
function externalService(): LocalService {
  const shared = Object.fromEntries(
    ['ZANDEL_DATABASE_URL', 'ZANDEL_SERVICE_DATA_DIR'].flatMap((name) => (process.env[name] ? [[name, process.env[name] ?? '']] : [])),
  );
  return new LocalService({ port: SERVICE_PORT, env: shared, runningWithLogs: requiredSetting('ZANDEL_E2E_SERVICE_LOGS').split(',') });
}

/** Stops everything this file started (afterAll); safe to call twice. */
export async function stopStack(): Promise<void> {
  const current = stack;
  stack = null;
  await closeSharedBrowser();
  await appServer.stop();
  if (current) {
    await current.service.stop();
    await current.model.stop();
    removeFolder(current.folder);
  }
}

function appCookies(cookies: Record<string, string>): Cookie[] {
  return Object.entries(cookies).map(([name, value]) => ({
    name,
    value,
    domain: '127.0.0.1',
    path: '/',
    expires: -1,
    httpOnly: false,
    secure: false,
    sameSite: 'Strict' as const,
  }));
}

/** Opens the private page build at `path` in a fresh browser context with the host stand-in. */
export async function openPage(path: string, options: { storage?: Record<string, string>; cookies?: Record<string, string>; width?: number } = {}): Promise<OpenedPage> {
  const browser = await sharedBrowser();
  const context = await browser.newContext({
    viewport: { width: options.width ?? 850, height: 850 },
    storageState: {
      cookies: appCookies(options.cookies ?? {}),
      origins: [{ origin: APP_ORIGIN, localStorage: Object.entries(options.storage ?? {}).map(([name, value]) => ({ name, value })) }],
    },
  });
  const host = new HostStandIn();
  await host.install(context);
  const page = await context.newPage();
  host.attach(page);
  const opened: OpenedPage = { page, context, host, alerts: [], consoleErrors: [], pageErrors: [], close: () => context.close() };
  page.on('dialog', (dialog) => {
    opened.alerts.push(dialog.message());
    void dialog.accept();
  });
  page.on('console', (message) => {
    if (message.type() === 'error') opened.consoleErrors.push(message.text());
  });
  page.on('pageerror', (error) => opened.pageErrors.push(error.message));
  await page.goto(new URL(path, APP_ORIGIN).toString());
  await host.assertBridgeInstalled();
  return opened;
}

export interface NewAccount {
  AccountID: string;
  Username: string;
  Email: string;
  Password: string;
}

/** The local storage of a signed-in page for `account`. */
export function signedIn(account: NewAccount): Record<string, string> {
  return { logged_in: 'true', account_id: account.AccountID, username: account.Username, email: account.Email };
}

/** Creates and confirms an account over HTTP, with the code read from the service's log. */
export async function createAccount(service: LocalService, username: string, email: string, password = 'correct horse battery'): Promise<NewAccount> {
  const created = await fetch(`${SERVICE_ORIGIN}/api/csu`, {
    method: 'POST',
    headers: { 'n-un': username, 'n-em': email, 'n-pw': password, 'n-cip': '0.0.0.0', sm: 'web', fw: 'yes' },
  });
  if (created.status !== 200) throw new Error(`sign-up refused: ${created.status} ${await created.text()}`);
  const accountId = ((await created.json()) as { Message: string }).Message;
  const code = await service.signUpCode(email);
  const confirmed = await fetch(`${SERVICE_ORIGIN}/api/csu2`, { method: 'POST', headers: { 'account-id': accountId, uic: code, fw: 'yes' } });
  if (confirmed.status !== 200) throw new Error(`sign-up confirmation refused: ${confirmed.status} ${await confirmed.text()}`);
  return { AccountID: accountId, Username: username, Email: email, Password: password };
}
