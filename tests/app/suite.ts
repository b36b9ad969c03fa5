// The shared set-up of an app test file: a desktop (Xvfb and WebKitWebDriver), the fake
// Service API when the file asks for it, and the app sessions the file launches, all
// ended after the file (sessions also after each test, when asked).
import { afterAll, afterEach, beforeAll } from 'vitest';
import type { FakeService } from '../e2e/harness';
import { Desktop, startFakeService, type FakeServiceRun } from './harness';
import type { Session } from './webdriver';

export interface AppSuiteOptions {
  /** Starts the fake Service API on its fixed address (under the machine-wide e2e lock). */
  fakeService?: boolean;
  /** Ends the launched app after every test, so each test starts the app afresh. */
  endAfterEach?: boolean;
}

export interface AppSuite {
  readonly desktop: Desktop;
  /** The fake Service API; only in suites started with { fakeService: true }. */
  readonly service: FakeService;
  /** Starts the app (ending a session still open first); the suite ends it. */
  launch(): Promise<Session>;
  /** Ends the open session, if any; the next launch is a restart of the app. */
  end(): Promise<void>;
}

export function appSuite(options: AppSuiteOptions = {}): AppSuite {
  const desktop = new Desktop();
  let fake: FakeServiceRun | undefined;
  let current: Session | undefined;

  async function end(): Promise<void> {
    const session = current;
    current = undefined;
    // A test may have ended the session itself already.
    await session?.end().catch(() => undefined);
  }

  beforeAll(async () => {
    if (options.fakeService) fake = await startFakeService();
    await desktop.start();
  });
  if (options.endAfterEach) afterEach(end);
  afterAll(async () => {
    await end();
    await desktop.stop();
    await fake?.stop();
  });

  return {
    desktop,
    get service() {
      if (!fake) throw new Error('This suite runs without the fake Service API.');
      return fake.service;
    },
    async launch() {
      await end();
      current = await desktop.launch();
      return current;
    },
    end,
  };
}
