import type { BrowserContext, Cookie, Page } from 'playwright-core';
import { AppServer } from './appServer';
import { closeSharedBrowser, sharedBrowser } from './browser';
import { assertPagesBuiltForE2e } from './buildCheck';
import { FakeService } from './fakeService';
import { HostStandIn } from './hostStandIn';
import { APP_ORIGIN } from './origins';

export { APP_ORIGIN, SERVICE_ORIGIN } from './origins';
export { DEFAULT_ACCOUNT, DEFAULT_CHAT_PIECES, DEFAULT_PFP_BASE64 } from './defaultAnswers';
export type { FakeService } from './fakeService';
export type { HostStandIn, HostCall, HostReply } from './hostStandIn';
export type * from './serviceTypes';

export interface OpenAppOptions {
  /** Where to navigate first, on the app origin (default "/"). */
  path?: string;
  width?: number;
  height?: number;
  /** Local storage of the app origin before the first page loads. */
  storage?: Record<string, string>;
  /** Cookies of the app origin: name → value, or full cookie records. */
  cookies?: Record<string, string> | Cookie[];
}

export interface OpenedApp {
  page: Page;
  context: BrowserContext;
  service: FakeService;
  host: HostStandIn;
  /** Texts of the page's console.error messages (failed resource loads included). */
  consoleErrors: string[];
  /** Messages of uncaught errors in the page. */
  pageErrors: string[];
  /** The absolute app address of a path, e.g. url('/login'). */
  url(path: string): string;
  /** Closes the browser context and resets the fake service. */
  close(): Promise<void>;
}

const appServer = new AppServer();
const service = new FakeService();

function cookieList(cookies: OpenAppOptions['cookies']): Cookie[] {
  if (!cookies) return [];
  if (Array.isArray(cookies)) return cookies;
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

/** Starts the app server and the fake service without a browser (for plain HTTP checks). */
export async function startServers(): Promise<{ service: FakeService }> {
  assertPagesBuiltForE2e();
  await Promise.all([appServer.start(), service.start()]);
  return { service };
}

/** Opens the built pages in a fresh browser context with the fake service and host. */
export async function openApp(options: OpenAppOptions = {}): Promise<OpenedApp> {
  const { path = '/', width = 850, height = 850, storage = {}, cookies } = options;
  await startServers();
  const browser = await sharedBrowser();
  service.reset();

  // Seeded through the storage state, so it is in place before any page script runs
  // and nothing of the seeding shows in the page's history.
  const context = await browser.newContext({
    viewport: { width, height },
    storageState: {
      cookies: cookieList(cookies),
      origins: [{ origin: APP_ORIGIN, localStorage: Object.entries(storage).map(([name, value]) => ({ name, value })) }],
    },
  });
  const host = new HostStandIn();
  await host.install(context);
  const page = await context.newPage();
  host.attach(page);

  const consoleErrors: string[] = [];
  const pageErrors: string[] = [];
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text());
  });
  page.on('pageerror', (error) => pageErrors.push(error.message));

  const url = (target: string) => new URL(target, APP_ORIGIN).toString();
  await page.goto(url(path));
  if (new URL(page.url()).origin === APP_ORIGIN) await host.assertBridgeInstalled();

  return {
    page,
    context,
    service,
    host,
    consoleErrors,
    pageErrors,
    url,
    close: async () => {
      await context.close();
      service.reset();
    },
  };
}

/** Closes the browser and both servers (run after each test file; safe to call twice). */
export async function stopAll(): Promise<void> {
  await closeSharedBrowser();
  await Promise.all([appServer.stop(), service.stop()]);
}
