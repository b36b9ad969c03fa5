// Runs the real app under Xvfb, driven by WebKitWebDriver, with its own
// temporary XDG directories and a fake default browser that records the
// addresses it is asked to open.
import { execFile, type ChildProcess } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import holdRunLock from '../e2e/harness/runLock';
import { spawnTied } from '../e2e/harness/spawnTied';
import { FakeService } from '../e2e/harness/fakeService';
import { WebDriver, type Session } from './webdriver';

const repoRoot = resolve(import.meta.dirname, '../..');
export const appBinary = resolve(repoRoot, process.env.ZANDEL_APP_BINARY ?? 'build-test/shell/zandel');
export const appOrigin = 'http://zandel.localhost';

export async function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => resolvePort(port));
    });
  });
}

export interface FakeServiceRun {
  service: FakeService;
  /** Stops the service and releases the machine-wide lock; call it at the end of the file. */
  stop(): Promise<void>;
}

// The e2e layer's fake Service API on its fixed address (the test build's pages
// point there), under the same machine-wide lock as an e2e run.
export async function startFakeService(): Promise<FakeServiceRun> {
  const release = await holdRunLock();
  const service = new FakeService();
  try {
    await service.start();
  } catch (error) {
    await release();
    throw error;
  }
  return {
    service,
    stop: async () => {
      await service.stop();
      await release();
    },
  };
}

// Waits until the page's path is `path`.
export async function waitForPath(session: Session, path: string): Promise<void> {
  await waitFor(async () => (new URL(await session.url()).pathname === path ? true : undefined), `the path ${path}`);
}

// Waits until the page's visible text contains `text` and returns the whole text.
export async function waitForText(session: Session, text: string, timeoutMs = 15000): Promise<string> {
  return waitFor(
    async () => {
      const shown = await session.execute<string>('return document.body ? document.body.innerText : ""');
      return shown.includes(text) ? shown : undefined;
    },
    `the text ${JSON.stringify(text)}`,
    timeoutMs,
  );
}

export async function waitFor<T>(
  probe: () => Promise<T | undefined> | T | undefined,
  what: string,
  timeoutMs = 15000,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value !== undefined) {
      return value;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Waits until the page has loaded and its address stayed the same for a
// while, so a page's own redirect cannot unload it under a test's script.
export async function settle(session: Session): Promise<void> {
  let last = '';
  let stable = 0;
  await waitFor(async () => {
    const state = await session.execute<string>('return document.readyState + " " + location.href');
    stable = state === last && state.startsWith('complete') ? stable + 1 : 0;
    last = state;
    return stable >= 5 ? true : undefined;
  }, 'the page to settle');
}

async function stopProcess(child?: ChildProcess): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) {
    return;
  }
  const exited = new Promise((r) => child.once('exit', r));
  child.kill();
  await Promise.race([exited, new Promise((r) => setTimeout(r, 5000))]);
}

export function startXvfb(): Promise<{ display: string; process: ChildProcess }> {
  return new Promise((resolveDisplay, reject) => {
    const xvfb = spawnTied('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    let text = '';
    xvfb.once('error', reject);
    xvfb.stdio[3]?.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes('\n')) {
        resolveDisplay({ display: `:${text.trim()}`, process: xvfb });
      }
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
}

// A .desktop handler for http(s), mailto and tel that appends its argument to a file.
function installFakeBrowser(dataHome: string, configHome: string, openedFile: string): void {
  const applications = join(dataHome, 'applications');
  mkdirSync(applications, { recursive: true });
  const script = join(dataHome, 'fake-browser.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedFile}'\n`);
  chmodSync(script, 0o755);
  const schemes = ['http', 'https', 'mailto', 'tel'].map((s) => `x-scheme-handler/${s}`);
  writeFileSync(
    join(applications, 'fake-browser.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Fake Browser',
      `Exec=${script} %u`,
      `MimeType=${schemes.join(';')};`,
      'NoDisplay=true',
      '',
    ].join('\n'),
  );
  mkdirSync(configHome, { recursive: true });
  writeFileSync(
    join(configHome, 'mimeapps.list'),
    ['[Default Applications]', ...schemes.map((s) => `${s}=fake-browser.desktop`), ''].join('\n'),
  );
}

export class Desktop {
  private driverProcess?: ChildProcess;
  private xvfb?: ChildProcess;
  driver!: WebDriver;
  display = '';
  readonly root = mkdtempSync(join(tmpdir(), 'zandel-app-'));
  readonly dataHome = join(this.root, 'data');
  readonly configHome = join(this.root, 'config');
  readonly openedFile = join(this.root, 'opened.txt');
  readonly appLog = join(this.root, 'app.log');

  async start(): Promise<void> {
    if (!existsSync(appBinary)) {
      throw new Error(`app binary not found: ${appBinary} (set ZANDEL_APP_BINARY)`);
    }
    installFakeBrowser(this.dataHome, this.configHome, this.openedFile);
    const xvfb = await startXvfb();
    this.xvfb = xvfb.process;
    this.display = xvfb.display;
    const port = await freePort();
    this.driverProcess = spawnTied('WebKitWebDriver', [`--port=${port}`], {
      stdio: ['ignore', 'ignore', 'pipe'],
      env: {
        ...process.env,
        DISPLAY: this.display,
        XDG_DATA_HOME: this.dataHome,
        XDG_CONFIG_HOME: this.configHome,
        XDG_CACHE_HOME: join(this.root, 'cache'),
        WAYLAND_DISPLAY: '',
      },
    });
    this.driverProcess.stderr?.on('data', (chunk: Buffer) => {
      writeFileSync(this.appLog, chunk, { flag: 'a' });
    });
    this.driver = new WebDriver(`http://127.0.0.1:${port}`);
    await waitFor(async () => ((await this.driver.ready()) ? true : undefined), 'WebKitWebDriver');
  }

  // Starts the app (one WebDriver session) and waits until its start page
  // (which may move on to another route by itself) has settled.
  async launch(): Promise<Session> {
    const session = await this.driver.newSession({
      'webkitgtk:browserOptions': { binary: appBinary, args: ['--automation'] },
    });
    await waitFor(async () => ((await session.url()).startsWith(appOrigin) ? true : undefined), 'start page');
    await settle(session);
    return session;
  }

  opened(): string[] {
    return existsSync(this.openedFile) ? readFileSync(this.openedFile, 'utf8').split('\n').filter(Boolean) : [];
  }

  async windowTitles(): Promise<string[]> {
    const run = promisify(execFile);
    const env = { ...process.env, DISPLAY: this.display };
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '.'], { env });
    const titles: string[] = [];
    for (const id of stdout.split('\n').filter(Boolean)) {
      const name = await run('xdotool', ['getwindowname', id], { env });
      titles.push(name.stdout.trim());
    }
    return titles;
  }

  async stop(): Promise<void> {
    await stopProcess(this.driverProcess);
    await stopProcess(this.xvfb);
    // The app's web process may still be writing its caches for a moment
    // after the app quit; a leftover temporary directory is not a failure.
    await new Promise((r) => setTimeout(r, 300));
    try {
      rmSync(this.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch {
      // left for the system's temporary-file cleanup
    }
  }
}

/**
 * Signs in the way a finished sign-in leaves the pages (the session keys in local storage),
 * loads the root page and waits for the dashboard's greeting of `session.username`.
 */
export async function openDashboardSignedIn(app: Session, session: Record<string, string>): Promise<void> {
  await app.execute(`for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);`, session);
  await app.navigate(`${appOrigin}/`);
  await settle(app);
  await waitForText(app, `Welcome back, ${session.username}`);
}

/** Signs in on the login screen with email and password, as a user types them. */
export async function logInThroughForm(app: Session, email: string, password: string): Promise<void> {
  await app.type('#login-email', email);
  await app.type('#login-password', password);
  await app.click('//button[normalize-space()="Log In"]', 'xpath');
}
