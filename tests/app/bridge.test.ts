// The page-to-host bridge in the real app: refused commands, the OAuth
// loopback listener end to end, and addresses handed to the system browser.
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { appOrigin, freePort, settle, waitFor } from './harness';
import { appSuite } from './suite';
import type { Session } from './webdriver';

// Runs host.invoke(cmd, args) in the page; resolves to {ok, value} or {ok: false, error}.
const invokeScript = `
  const [cmd, args, done] = arguments;
  window.__ZANDEL_HOST__.invoke(cmd, args).then(
    (value) => done({ ok: true, value }),
    (error) => done({ ok: false, error: error instanceof Error ? error.message : 'not an Error: ' + error }));`;

interface Outcome {
  ok: boolean;
  value?: unknown;
  error?: string;
}

describe('host bridge', () => {
  const suite = appSuite();
  const { desktop } = suite;
  let app: Session;
  const invoke = (cmd: string, args: unknown) => app.executeAsync<Outcome>(invokeScript, cmd, args);

  beforeAll(async () => {
    app = await suite.launch();
  });

  beforeEach(async () => {
    await app.navigate(`${appOrigin}/login/`);
    await settle(app);
  });

  it('refuses unknown commands, refused URLs and malformed arguments with an error text', async () => {
    const refused: Array<[string, unknown, string]> = [
      ['plugin:fs|read', {}, 'unknown command plugin:fs|read'],
      ['plugin:shell|execute', { program: 'sh' }, 'unknown command'],
      ['plugin:shell|open', { path: 'javascript:alert(1)' }, 'refused to open URL'],
      ['plugin:shell|open', { path: 'file:///etc/passwd' }, 'refused to open URL'],
      ['plugin:shell|open', { path: 42 }, 'invalid args'],
      ['plugin:oauth|start', { config: { ports: [] } }, 'invalid args'],
      ['plugin:app|version', {}, 'not implemented'],
    ];
    for (const [cmd, args, error] of refused) {
      const outcome = await invoke(cmd, args);
      expect(outcome.ok, cmd).toBe(false);
      expect(outcome.error, cmd).toContain(error);
    }
    expect(desktop.opened()).toEqual([]);
  });

  it('delivers the OAuth redirect from the loopback listener to the page listener', async () => {
    const port = await freePort();
    const started = await app.executeAsync<Outcome>(
      `const [port, done] = arguments;
       window.__oauthEvents = [];
       const host = window.__ZANDEL_HOST__;
       host.listen('oauth://url', (event) => window.__oauthEvents.push(event))
         .then(() => host.invoke('plugin:oauth|start', { config: { ports: [port] } }))
         .then((value) => done({ ok: true, value }), (e) => done({ ok: false, error: e.message }));`,
      port,
    );
    expect(started).toEqual({ ok: true, value: port });

    // The system browser first gets the return page, then its script calls back.
    const page = await fetch(`http://127.0.0.1:${port}/?code=abc`);
    expect(page.status).toBe(200);
    expect(await page.text()).toContain('Please return to the app.');
    expect(await app.execute<unknown[]>('return window.__oauthEvents')).toEqual([]);

    const redirect = `http://localhost:${port}/?code=4%2F0Ab&scope=email#state`;
    const callback = await fetch(`http://127.0.0.1:${port}/cb`, { headers: { 'Full-Url': redirect } });
    expect(callback.status).toBe(200);

    const events = await waitFor(async () => {
      const list = await app.execute<unknown[]>('return window.__oauthEvents');
      return list.length > 0 ? list : undefined;
    }, 'the oauth://url event');
    expect(events).toEqual([{ event: 'oauth://url', payload: redirect }]);

    // The listener ended with its first callback; the port can be taken again.
    await expect(fetch(`http://127.0.0.1:${port}/`)).rejects.toThrow();
    expect(await invoke('plugin:oauth|start', { config: { ports: [port] } })).toEqual({ ok: true, value: port });
    expect(await invoke('plugin:oauth|cancel', { port })).toEqual({ ok: true, value: null });
  });

  it('hands allowed addresses to the default browser: shell open, target=_blank links, window.open', async () => {
    expect(await invoke('plugin:shell|open', { path: 'https://example.com/from-open' })).toEqual({
      ok: true,
      value: null,
    });
    await waitFor(() => (desktop.opened().includes('https://example.com/from-open') ? true : undefined), 'shell open');

    // Clicks are real WebDriver clicks, so the page sees a user gesture.
    await app.execute(`
      const add = (id, html) => { const d = document.createElement('div'); d.innerHTML = html; d.id = id; document.body.prepend(d); };
      add('blank', '<a href="https://example.com/blank-link" target="_blank">blank</a>');
      add('plain', '<a href="https://example.com/plain-link">plain</a>');
      add('popup', '<button onclick="window.open(\\'https://example.com/popup\\')">popup</button>');
      add('evil', '<a href="file:///etc/passwd" target="_blank">file</a>');`);
    await app.click('#blank a');
    await app.click('#plain a');
    await app.click('#popup button');
    await app.click('#evil a');
    for (const url of ['https://example.com/blank-link', 'https://example.com/plain-link', 'https://example.com/popup']) {
      await waitFor(() => (desktop.opened().includes(url) ? true : undefined), url);
    }
    // The app window stayed on its page and opened no second window.
    expect(await app.url()).toBe(`${appOrigin}/login/`);
    expect((await desktop.windowTitles()).filter((t) => t === 'Zandel')).toHaveLength(1);
    expect(desktop.opened().some((u) => u.startsWith('file:'))).toBe(false);
  });
});
