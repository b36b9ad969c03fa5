// Opens a bench page in WebKitGTK, the app's engine: Debian's MiniBrowser under an Xvfb
// display of its own, driven by WebKitWebDriver, with the page served from a local HTTP
// server. The counterpart of stream-bench-kit's Chromium page.
import type { ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { freePort, startXvfb, waitFor } from '../tests/app/harness';
import { WebDriver, type Session } from '../tests/app/webdriver';
import { spawnTied } from '../tests/e2e/harness/spawnTied';
import { benchPageFile, buildBenchPage } from './stream-bench-kit';

const MINI_BROWSER = process.env.ZANDEL_MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
/** Long enough for the slowest single bench call (a naive re-render of 50 texts). */
const SCRIPT_TIMEOUT_MS = 600_000;
/** Start-up waits, generous: on a busy machine the browser and page take a while. */
const START_TIMEOUT_MS = 60_000;

export interface WebKitBenchPage {
  session: Session;
  /** Calls `window.bench[method](...args)` in the page and returns its (JSON) result. */
  call<T>(method: string, ...args: unknown[]): Promise<T>;
  close(): Promise<void>;
}

function serve(outDir: string, port: number): Promise<Server> {
  const server = createServer((request, response) => {
    // The URL parser drops ".." segments, so no path leaves the page's folder.
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://bench').pathname);
    const { body, contentType } = benchPageFile(outDir, path);
    response.writeHead(200, { 'Content-Type': contentType, 'Cache-Control': 'no-store' });
    response.end(body);
  });
  return new Promise((resolveServer, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolveServer(server));
  });
}

async function stop(child: ChildProcess | undefined): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((r) => child.once('exit', r));
  child.kill();
  await Promise.race([exited, new Promise((r) => setTimeout(r, 5000))]);
}

/**
 * Builds `entrySource` (a module that sets `window.bench`) into a page, opens it in
 * WebKitGTK with an 850 × 850 window and waits for `window.bench` and the fonts.
 */
export async function openWebKitBenchPage(name: string, entrySource: string): Promise<WebKitBenchPage> {
  const built = await buildBenchPage(name, entrySource);
  const home = mkdtempSync(join(tmpdir(), `${name}-webkit-`));
  let server: Server | undefined;
  let xvfb: ChildProcess | undefined;
  let driverProcess: ChildProcess | undefined;
  let session: Session | undefined;

  const close = async () => {
    if (session) await session.end().catch(() => undefined);
    await stop(driverProcess);
    await stop(xvfb);
    await new Promise((r) => (server ? server.close(r) : r(undefined)));
    built.remove();
    rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  };

  try {
    const pagePort = await freePort();
    server = await serve(built.outDir, pagePort);
    const display = await startXvfb();
    xvfb = display.process;
    const driverPort = await freePort();
    driverProcess = spawnTied('WebKitWebDriver', [`--port=${driverPort}`], {
      stdio: 'ignore',
      env: {
        ...process.env,
        DISPLAY: display.display,
        WAYLAND_DISPLAY: '',
        // The browser's profile and caches stay in a temporary folder.
        XDG_DATA_HOME: join(home, 'data'),
        XDG_CONFIG_HOME: join(home, 'config'),
        XDG_CACHE_HOME: join(home, 'cache'),
      },
    });
    const driver = new WebDriver(`http://127.0.0.1:${driverPort}`);
    await waitFor(async () => ((await driver.ready()) ? true : undefined), 'WebKitWebDriver', START_TIMEOUT_MS);
    session = await driver.newSession({
      'webkitgtk:browserOptions': { binary: MINI_BROWSER, args: ['--automation'] },
      timeouts: { script: SCRIPT_TIMEOUT_MS },
    });
    await session.setWindowRect({ width: 850, height: 850 });
    await session.navigate(`http://127.0.0.1:${pagePort}/`);
    const opened = session;
    await waitFor(async () => ((await opened.execute<boolean>('return "bench" in window')) ? true : undefined), 'the bench page', START_TIMEOUT_MS);
    await opened.executeAsync('const done = arguments[arguments.length - 1]; document.fonts.ready.then(() => done(true));');
  } catch (error) {
    await close();
    throw error;
  }

  const opened = session;
  return {
    session: opened,
    call: <T>(method: string, ...args: unknown[]) =>
      opened.execute<T>('return window.bench[arguments[0]](...arguments[1])', method, args),
    close,
  };
}
