import { request as httpRequest } from 'node:http';
import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { APP_ORIGIN, SERVICE_ORIGIN, openApp, startServers, type OpenedApp } from './harness';

const OUT_DIR = resolve(__dirname, '../../out');
const outFile = (name: string) => readFileSync(resolve(OUT_DIR, name));

/** A GET with the path sent exactly as written (fetch would normalise "%2e%2e" away). */
function rawGet(path: string): Promise<{ status: number; contentType: string; body: Buffer }> {
  return new Promise((resolvePromise, reject) => {
    const request = httpRequest({ host: '127.0.0.1', port: 47800, path, method: 'GET' }, (response) => {
      const parts: Buffer[] = [];
      response.on('data', (part: Buffer) => parts.push(part));
      response.on('end', () =>
        resolvePromise({
          status: response.statusCode ?? 0,
          contentType: String(response.headers['content-type']),
          body: Buffer.concat(parts),
        }),
      );
    });
    request.on('error', reject);
    request.end();
  });
}

let app: OpenedApp | undefined;

afterEach(async () => {
  await app?.close();
  app = undefined;
});

describe('app server lookup', () => {
  beforeAll(async () => {
    await startServers();
  });

  const script = readdirSync(resolve(OUT_DIR, 'assets')).find((name) => name.endsWith('.js'));
  const style = readdirSync(resolve(OUT_DIR, 'assets')).find((name) => name.endsWith('.css'));

  it.each([
    ['/', 'index.html', 'text/html'],
    ['/login', 'login.html', 'text/html'],
    ['/login/', 'login.html', 'text/html'],
    ['/signup?from=test#top', 'signup.html', 'text/html'],
    ['/404', '404.html', 'text/html'],
    ['/_not-found', '_not-found.html', 'text/html'],
    ['/no/such/page', 'index.html', 'text/html'],
    ['/%6cogin', 'login.html', 'text/html'],
    [`/assets/${script}`, `assets/${script}`, 'text/javascript'],
    [`/assets/${style}?v=2`, `assets/${style}`, 'text/css'],
  ])('%s is answered with out/%s', async (path, file, type) => {
    const answer = await rawGet(path);
    expect(answer.status).toBe(200);
    expect(answer.contentType).toContain(type);
    expect(answer.body.equals(outFile(file))).toBe(true);
  });

  it.each(['/%2e%2e/package.json', '/..%2Fpackage.json', '/assets/%2E%2E/%2E%2E/package.json', '/%zz', '/login%'])(
    '%s names no asset and is refused with 404',
    async (path) => {
      expect((await rawGet(path)).status).toBe(404);
    },
  );
});

describe('routing of the documents', () => {
  it('serves /login/ with the login document and stays there', async () => {
    app = await openApp({ path: '/login/' });
    await app.page.waitForLoadState('networkidle');
    expect(new URL(app.page.url()).pathname).toBe('/login/');
    await expect(app.page.getByText('This page could not be found.').count()).resolves.toBe(0);
  });

  it('sends a signed-out visitor of an unknown path to /login, replacing the history entry', async () => {
    app = await openApp({ path: '/some/unknown/place' });
    await app.page.waitForURL(app.url('/login'));
    // Replaced, not pushed: going back leaves the app instead of returning to the unknown path.
    await app.page.goBack();
    expect(app.page.url()).toBe('about:blank');
  });

  it('lets a seeded session pass the guard at / and hands the page the seeded storage and cookies', async () => {
    const session = { logged_in: 'true', account_id: 'acct-7', username: 'maria', email: 'maria@example.com' };
    app = await openApp({ path: '/', storage: session, cookies: { is_developer: 'false' } });
    await app.page.waitForLoadState('networkidle');
    expect(new URL(app.page.url()).pathname).toBe('/');
    const seen = await app.page.evaluate(() => ({ ...localStorage }));
    expect(seen).toMatchObject(session);
    expect(await app.page.evaluate(() => document.cookie)).toContain('is_developer=false');
  });

  it.each(['/404', '/_not-found'])('shows the not-found page at %s', async (path) => {
    app = await openApp({ path });
    const text = app.page.getByText('This page could not be found.');
    await text.waitFor();
    await expect(app.page.title()).resolves.toBe('404: This page could not be found.');
    await expect(app.page.getByText('404', { exact: true }).isVisible()).resolves.toBe(true);
    const robots = await app.page.locator('meta[name="robots"]').getAttribute('content');
    expect(robots).toBe('noindex');
  });

  it.each([
    ['light', 'rgb(0, 0, 0)', 'rgb(255, 255, 255)'],
    ['dark', 'rgb(255, 255, 255)', 'rgb(0, 0, 0)'],
  ] as const)('paints the not-found page for a %s colour scheme', async (scheme, color, background) => {
    app = await openApp({ path: '/404' });
    await app.page.emulateMedia({ colorScheme: scheme });
    const text = app.page.getByText('This page could not be found.');
    await text.waitFor();
    const colours = await text.evaluate((element) => {
      let node: Element | null = element;
      while (node && getComputedStyle(node).backgroundColor === 'rgba(0, 0, 0, 0)') node = node.parentElement;
      return { color: getComputedStyle(element).color, background: node ? getComputedStyle(node).backgroundColor : 'none' };
    });
    expect(colours).toEqual({ color, background });
  });

  it.each(['/', '/login', '/signup', '/home', '/404', '/_not-found'])('%s is an English document with viewport and description', async (path) => {
    app = await openApp({ path });
    const head = await app.page.evaluate(() => ({
      lang: document.documentElement.lang,
      viewport: document.querySelector('meta[name="viewport"]')?.getAttribute('content'),
      description: document.querySelector('meta[name="description"]')?.getAttribute('content'),
    }));
    expect(app.pageErrors).toEqual([]);
    expect(head).toEqual({
      lang: 'en',
      viewport: 'width=device-width, initial-scale=1',
      description:
        'Zandel Web Platform. Experience Zandel on the web, and all its solutions and tools which mitigate dependence on chatting with a chatbot.',
    });
  });
});

describe('fake service', () => {
  it('passes the CORS preflight of a cross-origin request with custom headers', async () => {
    app = await openApp({ path: '/404' });
    const answer = await app.page.evaluate(async (base) => {
      const response = await fetch(`${base}/api/user`, { headers: { 'account-id': 'acct-42', fw: 'yes' } });
      return { status: response.status, body: await response.json() };
    }, SERVICE_ORIGIN);
    expect(answer.status).toBe(200);
    expect(answer.body).toHaveProperty('UserInfo.Username');
    expect(app.service.preflights).toHaveLength(1);
    expect(app.service.preflights[0]).toMatchObject({ path: '/api/user', origin: APP_ORIGIN, requestMethod: 'GET' });
    const recorded = await app.service.waitForRequest('GET', '/api/user');
    expect(recorded.headers).toMatchObject({ 'account-id': 'acct-42', fw: 'yes', origin: APP_ORIGIN });
  });

  it('records the body of a POST and answers with the registered handler', async () => {
    app = await openApp({ path: '/404' });
    app.service.handle('POST', '/api/save_note', (request) => ({ status: 201, json: { echoed: request.json() } }));
    const answer = await app.page.evaluate(async (base) => {
      const response = await fetch(`${base}/api/save_note`, { method: 'POST', body: JSON.stringify({ NoteName: 'ä' }) });
      return { status: response.status, body: await response.json() };
    }, SERVICE_ORIGIN);
    expect(answer).toEqual({ status: 201, body: { echoed: { NoteName: 'ä' } } });
    expect(app.service.requestsTo('POST', '/api/save_note')[0].headers['content-type']).toBe('text/plain;charset=UTF-8');
  });

  it('lets a header value outside ISO-8859-1 fail in the page before anything is sent', async () => {
    app = await openApp({ path: '/404' });
    const outcome = await app.page.evaluate(async (base) => {
      try {
        await fetch(`${base}/api/login`, { method: 'POST', headers: { un: 'a@b.co', pw: 'secret😀pw' } });
        return 'sent';
      } catch (error) {
        return (error as Error).name;
      }
    }, SERVICE_ORIGIN);
    expect(outcome).toBe('TypeError');
    expect(app.service.requests).toEqual([]);
    expect(app.service.preflights).toEqual([]);
  });

  it('streams a chunked answer piece by piece', async () => {
    app = await openApp({ path: '/404' });
    app.service.handle('POST', '/api/send_aichat', () => ({ chunks: ['data: one\n', 'data: two\n', 'data: [DONE]\n'], delayMs: 150 }));
    const reads = await app.page.evaluate(async (base) => {
      const response = await fetch(`${base}/api/send_aichat`, { method: 'POST' });
      const reader = response.body!.getReader();
      const decoder = new TextDecoder();
      const pieces: string[] = [];
      for (;;) {
        const { done, value } = await reader.read();
        if (done) return pieces;
        pieces.push(decoder.decode(value, { stream: true }));
      }
    }, SERVICE_ORIGIN);
    expect(reads.join('')).toBe('data: one\ndata: two\ndata: [DONE]\n');
    expect(reads.length).toBeGreaterThan(1);
  });

  it.each([
    ['a dropped connection', { destroy: true as const }, 'rejected before the body'],
    ['a stream cut short', { chunks: ['data: partial\n'], destroyAfter: true }, 'rejected after data: partial\n'],
  ])('makes the page see %s as a network failure', async (_name, answer, expected) => {
    app = await openApp({ path: '/404' });
    app.service.handle('GET', '/api/get_chats_for_user', () => answer);
    const outcome = await app.page.evaluate(async (base) => {
      let received = '';
      try {
        const response = await fetch(`${base}/api/get_chats_for_user`);
        const reader = response.body!.getReader();
        const decoder = new TextDecoder();
        for (;;) {
          const { done, value } = await reader.read();
          if (done) return `completed with ${received}`;
          received += decoder.decode(value, { stream: true });
        }
      } catch {
        return received === '' ? 'rejected before the body' : `rejected after ${received}`;
      }
    }, SERVICE_ORIGIN);
    expect(outcome).toBe(expected);
  });
});

describe('host stand-in', () => {
  it('records invokes and answers them, with replies configured after the page loaded', async () => {
    app = await openApp({ path: '/404' });
    const invoke = (cmd: string, args: Record<string, unknown>) =>
      app!.page.evaluate(
        async ([name, values]) => {
          try {
            return { ok: await window.__ZANDEL_HOST__!.invoke(name, values) };
          } catch (error) {
            return { failed: (error as Error).message };
          }
        },
        [cmd, args] as const,
      );
    await expect(invoke('plugin:oauth|start', { config: { ports: [3000] } })).resolves.toEqual({ ok: 3000 });
    app.host.respond('plugin:oauth|start', { error: 'port 3000 is in use' });
    await expect(invoke('plugin:oauth|start', { config: { ports: [3000] } })).resolves.toEqual({ failed: 'port 3000 is in use' });
    await expect(invoke('plugin:shell|open', { path: 'ftp://example.com' })).resolves.toEqual({
      failed: 'refused to open URL: scheme not allowed',
    });
    await expect(invoke('plugin:window|close', {})).resolves.toEqual({ failed: 'unknown command plugin:window|close' });
    expect(app.host.calls().map((call) => call.cmd)).toEqual([
      'plugin:oauth|start',
      'plugin:oauth|start',
      'plugin:shell|open',
      'plugin:window|close',
    ]);
    expect(app.host.calls('plugin:oauth|start')[0].args).toEqual({ config: { ports: [3000] } });
  });

  it('delivers an emitted event to the handlers registered with listen', async () => {
    app = await openApp({ path: '/404' });
    const listenerId = await app.page.evaluate(() => {
      const received: unknown[] = [];
      (window as unknown as { received: unknown[] }).received = received;
      return window.__ZANDEL_HOST__!.listen('oauth://url', (event) => received.push(event));
    });
    expect(typeof listenerId).toBe('number');
    const listenCall = app.host.calls('plugin:event|listen')[0];
    expect(listenCall.args).toMatchObject({ event: 'oauth://url' });
    expect(typeof listenCall.args.handler).toBe('number');

    await app.host.emit('oauth://url', 'http://localhost:3000/?code=abc');
    await app.host.emit('oauth://other', 'ignored');
    const received = await app.page.evaluate(() => (window as unknown as { received: unknown[] }).received);
    expect(received).toEqual([{ event: 'oauth://url', payload: 'http://localhost:3000/?code=abc' }]);
  });

  it.each([
    ['https://example.com/x', [{ path: 'https://example.com/x' }]],
    ['mailto:team@example.com', [{ path: 'mailto:team@example.com' }]],
    ['javascript:void(0)', []],
  ])('applies the link-opening rule to <a target=_blank href="%s">', async (href, expectedOpens) => {
    app = await openApp({ path: '/404' });
    await app.page.evaluate((address) => {
      const link = document.createElement('a');
      link.href = address;
      link.target = '_blank';
      link.textContent = 'external link';
      document.body.prepend(link);
    }, href);
    const before = app.page.url();
    await app.page.getByText('external link').click();
    if (expectedOpens.length > 0) await app.host.waitForCall('plugin:shell|open');
    // A round trip through the page, so a stray call would have been recorded by now.
    await app.page.evaluate(() => window.__ZANDEL_HOST__!.invoke('plugin:event|unlisten', {}));
    expect(app.host.calls('plugin:shell|open').map((call) => call.args)).toEqual(expectedOpens);
    expect(app.page.url()).toBe(before);
    // An opened link must not also open a browser window (Chromium itself opens one for javascript:).
    if (expectedOpens.length > 0) expect(app.context.pages()).toHaveLength(1);
  });
});
