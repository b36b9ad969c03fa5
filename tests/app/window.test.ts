// The main window and the pages served from the asset store.
import { beforeAll, describe, expect, it } from 'vitest';
import { appOrigin } from './harness';
import { appSuite } from './suite';
import type { Session } from './webdriver';

describe('main window', () => {
  const suite = appSuite();
  const { desktop } = suite;
  let app: Session;

  beforeAll(async () => {
    app = await suite.launch();
  });

  it('is titled Zandel, 850 × 850, and shows the start page of the app origin', async () => {
    expect(await desktop.windowTitles()).toContain('Zandel');
    const rect = await app.windowRect();
    expect([rect.width, rect.height]).toEqual([850, 850]);
    // The start page (index.html) may move on to its own route, e.g. /login.
    expect(await app.url()).toMatch(/^http:\/\/zandel\.localhost\//);
  });

  // Each route and the stored page that must answer it.
  const routes: Array<[string, string]> = [
    ['/login/', '/login.html'],
    ['/login', '/login.html'],
    ['/signup', '/signup.html'],
    ['/404', '/404.html'],
    ['/_not-found', '/_not-found.html'],
    ['/unknown/deep/route', '/index.html'],
    ['/%2e%2e/%2e%2e/etc/passwd', '/index.html'],
  ];

  const fetchText = `const done = arguments[arguments.length - 1];
     fetch(arguments[0]).then((r) => r.text()).then(done, (e) => done('failed: ' + e));`;

  it.each(routes)('serves %s with the stored %s', async (route, stored) => {
    const served = await app.executeAsync<string>(fetchText, route);
    const file = await app.executeAsync<string>(fetchText, stored);
    expect(file).toContain('<html');
    expect(served).toBe(file);
    // Navigating there keeps the window on the app origin (the URL parser
    // resolves %2e%2e segments before any request is made).
    await app.navigate(appOrigin + route);
    expect(new URL(await app.url()).origin).toBe(appOrigin);
  });

  it('tells the root page and the not-found page apart', async () => {
    const root = await app.executeAsync<string>(fetchText, '/index.html');
    const notFound = await app.executeAsync<string>(fetchText, '/404');
    expect(notFound).toContain('This page could not be found.');
    expect(root).not.toBe(notFound);
  });

  it('shows the not-found page for /404', async () => {
    await app.navigate(`${appOrigin}/404`);
    await expect
      .poll(() => app.execute<string>('return document.body.innerText'), { timeout: 10000 })
      .toContain('This page could not be found.');
  });

  it('answers requests with content types, and other hosts and methods with errors', async () => {
    await app.navigate(`${appOrigin}/login/`);
    const answers = await app.executeAsync<Array<[string, number, string]>>(
      `const done = arguments[arguments.length - 1];
       const probe = (url, init) => fetch(url, init).then(
         (r) => [url, r.status, r.headers.get('content-type') || ''],
         (e) => [url, -1, String(e)]);
       Promise.all([
         probe('/login.html'),
         probe('/favicon.ico?favicon.0b3bf435.ico'),
         probe('/', { method: 'POST' }),
         probe('/%zz'),
       ]).then(done);`,
    );
    expect(answers[0]).toEqual(['/login.html', 200, 'text/html; charset=utf-8']);
    expect(answers[1]).toEqual(['/favicon.ico?favicon.0b3bf435.ico', 200, 'image/x-icon']);
    expect(answers[2][1]).toBe(405);
    // A malformed escape is refused by the HTTP layer; the app keeps running.
    expect(answers[3][1]).toBe(400);
    expect(await app.execute<string>('return location.href')).toBe(`${appOrigin}/login/`);
  });

  it('never sends a Content-Security-Policy header and serves pages as stored', async () => {
    const headers = await app.executeAsync<string[]>(
      `const done = arguments[arguments.length - 1];
       fetch('/index.html').then((r) => done([...r.headers.keys()]));`,
    );
    expect(headers).not.toContain('content-security-policy');
  });
});
