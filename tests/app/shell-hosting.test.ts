// Developers' hosted app pages in the real app: a page under the app hosting
// base URL (here served by the test's own loopback server) opens in the app
// window without the bridge, and "Back to Zandel" or Alt+Left return to the
// app with its session kept.
import { execFile } from 'node:child_process';
import { createServer, type Server } from 'node:http';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Desktop, appBinary, appOrigin, freePort, settle, waitFor } from './harness';
import type { Session } from './webdriver';

const run = promisify(execFile);

describe('hosted app pages', () => {
  const desktop = new Desktop();
  let app: Session;
  let server: Server;
  let base = '';
  let elsewhere = '';

  // Sends real X key and pointer events to the app window.
  async function xdotool(...args: string[]): Promise<string> {
    const { stdout } = await run('xdotool', args, { env: { ...process.env, DISPLAY: desktop.display } });
    return stdout.trim();
  }

  async function appWindow(): Promise<string> {
    return (await xdotool('search', '--onlyvisible', '--name', '^Zandel$')).split('\n')[0];
  }

  async function openHostedPage(): Promise<void> {
    await app.navigate(`${appOrigin}/login/`);
    await settle(app);
    // A script-made navigation: hosted pages need no user action.
    await app.execute(`location.href = ${JSON.stringify(`${base}demo/?x=1`)};`);
    await waitFor(async () => ((await app.url()) === `${base}demo/?x=1` ? true : undefined), 'the hosted page');
    await settle(app);
  }

  beforeAll(async () => {
    const port = await freePort();
    base = `http://127.0.0.1:${port}/apps/`;
    elsewhere = `http://127.0.0.1:${port}/elsewhere/`;
    server = createServer((request, response) => {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(`<!doctype html><title>hosted</title><p id="where">${request.url}</p>`);
    });
    await new Promise<void>((resolve) => server.listen(port, '127.0.0.1', resolve));
    await desktop.start();
    app = await desktop.driver.newSession({
      'webkitgtk:browserOptions': { binary: appBinary, args: ['--automation', `--app-hosting-base-url=${base}`] },
    });
    await waitFor(async () => ((await app.url()).startsWith(appOrigin) ? true : undefined), 'start page');
    await settle(app);
  });

  afterAll(async () => {
    await app?.end().catch(() => undefined);
    await desktop.stop();
    await new Promise((resolve) => server?.close(resolve));
  });

  it('shows a hosted page in the window without the bridge or the app storage', async () => {
    await app.navigate(`${appOrigin}/login/`);
    await settle(app);
    await app.execute(`localStorage.setItem('shell_hosting_probe', 'kept')`);
    await openHostedPage();
    expect(await app.execute<string>('return document.getElementById("where").textContent')).toBe('/apps/demo/?x=1');
    const seen = await app.execute<Record<string, string>>(
      `return {
         host: typeof window.__ZANDEL_HOST__,
         webkit: typeof window.webkit,
         storage: String(localStorage.getItem('shell_hosting_probe')),
       };`,
    );
    expect(seen).toEqual({ host: 'undefined', webkit: 'undefined', storage: 'null' });

    // An address outside the hosting base still never shows in the window.
    await app.execute(`setTimeout(() => { location.href = ${JSON.stringify(elsewhere)}; }, 1200);`);
    await new Promise((r) => setTimeout(r, 3000));
    expect(await app.url()).toBe(`${base}demo/?x=1`);
    expect(desktop.opened()).toEqual([]);
  });

  it('returns to the app with "Back to Zandel" and with Alt+Left, keeping the session', async () => {
    await openHostedPage();
    // The control sits at the top left of the window, above the web view.
    const window = await appWindow();
    const geometry = await xdotool('getwindowgeometry', '--shell', window);
    const position = Object.fromEntries(geometry.split('\n').map((line) => line.split('=')));
    await xdotool('mousemove', String(Number(position.X) + 40), String(Number(position.Y) + 12), 'click', '1');
    await waitFor(async () => ((await app.url()).startsWith(appOrigin) ? true : undefined), 'the app after the control');
    await settle(app);
    expect(await app.execute<string>(`return localStorage.getItem('shell_hosting_probe')`)).toBe('kept');

    await openHostedPage();
    await xdotool('windowfocus', '--sync', await appWindow());
    await xdotool('key', '--clearmodifiers', 'alt+Left');
    await waitFor(async () => ((await app.url()).startsWith(appOrigin) ? true : undefined), 'the app after Alt+Left');
    await settle(app);
    expect(new URL(await app.url()).origin).toBe(appOrigin);
    expect(await app.execute<string>(`return localStorage.getItem('shell_hosting_probe')`)).toBe('kept');
  });
});
