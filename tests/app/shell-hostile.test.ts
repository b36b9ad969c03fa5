// The bridge and the navigation rules in the real app, tried as a hostile
// frame or script would: nothing here may reach the system browser.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { Desktop, appOrigin, settle, waitFor } from './harness';
import type { Session } from './webdriver';

interface Outcome {
  ok: boolean;
  value?: unknown;
  error?: string;
}

// Runs host.invoke(cmd, args) in the page; resolves to {ok, value} or {ok: false, error}.
const invokeScript = `
  const [cmd, args, done] = arguments;
  window.__ZANDEL_HOST__.invoke(cmd, args).then(
    (value) => done({ ok: true, value }),
    (error) => done({ ok: false, error: error instanceof Error ? error.message : 'not an Error: ' + error }));`;

// Waits long enough for a launch that should not happen to have happened.
const quietPeriod = () => new Promise((r) => setTimeout(r, 2500));

describe('a hostile frame or script against the shell', () => {
  const desktop = new Desktop();
  let app: Session;

  beforeAll(async () => {
    await desktop.start();
    app = await desktop.launch();
  });

  afterAll(async () => {
    await app?.end().catch(() => undefined);
    await desktop.stop();
  });

  beforeEach(async () => {
    await app.navigate(`${appOrigin}/login/`);
    await settle(app);
  });

  it('gives the bridge to no frame but the app page itself', async () => {
    // Each frame tries every way it has to the host and reports what happened.
    const attempt = `
      const report = (text) => parent.postMessage({ probe: text }, '*');
      const tries = [];
      try { tries.push(typeof window.webkit); } catch (e) { tries.push('webkit: ' + e.name); }
      try {
        window.webkit.messageHandlers.zandel.postMessage({ cmd: 'plugin:shell|open', args: { path: 'https://example.com/from-frame' } });
        tries.push('posted');
      } catch (e) { tries.push('post: ' + e.name); }
      try {
        parent.__ZANDEL_HOST__.invoke('plugin:shell|open', { path: 'https://example.com/from-parent' });
        tries.push('parent invoked');
      } catch (e) { tries.push('parent: ' + e.name); }
      try {
        parent.dispatchEvent(new CustomEvent('zandel-host-request', { detail: JSON.stringify({ id: 9, message: '{"cmd":"plugin:shell|open","args":{"path":"https://example.com/forged"}}' }) }));
        tries.push('dispatched');
      } catch (e) { tries.push('dispatch: ' + e.name); }
      report(tries.join(', '));`;
    const reports = await app.executeAsync<string[]>(
      `const [attempt, done] = arguments;
       const reports = [];
       window.addEventListener('message', (event) => {
         if (event.data && event.data.probe) reports.push(event.data.probe);
         if (reports.length === 2) done(reports);
       });
       const data = document.createElement('iframe');
       data.src = 'data:text/html,' + encodeURIComponent('<script>' + attempt + '<' + '/script>');
       document.body.append(data);
       const sandboxed = document.createElement('iframe');
       sandboxed.setAttribute('sandbox', 'allow-scripts');
       sandboxed.srcdoc = '<script>' + attempt + '<' + '/script>';
       document.body.append(sandboxed);`,
      attempt,
    );
    expect(reports).toHaveLength(2);
    for (const report of reports) {
      // No message handler is visible to the frame, and the parent is out of reach.
      expect(report).toMatch(/^undefined, post: TypeError, parent: SecurityError, dispatch: SecurityError$/);
    }
    await quietPeriod();
    expect(desktop.opened()).toEqual([]);
  });

  it('lets no frame and no script-made navigation reach the system browser', async () => {
    // Started after WebDriver's own call has returned, so no user action is involved.
    await app.execute(`setTimeout(() => {
      for (const target of ['https://example.com/frame-1', 'http://127.0.0.1:9/frame-2', 'mailto:someone@example.com']) {
        const frame = document.createElement('iframe');
        frame.src = target;
        document.body.append(frame);
      }
      const blank = document.createElement('iframe');
      document.body.append(blank);
      blank.contentWindow.location.href = 'https://example.com/frame-3';
      location.href = 'https://example.com/main-frame-by-script';
    }, 1500);`);
    await new Promise((r) => setTimeout(r, 1500));
    await quietPeriod();
    expect(desktop.opened()).toEqual([]);
    expect(await app.url()).toBe(`${appOrigin}/login/`);
  });

  it('opens only the normalized form of an address, and refuses control characters and unparsable ones', async () => {
    const invoke = (args: unknown) => app.executeAsync<Outcome>(invokeScript, 'plugin:shell|open', args);
    for (const path of [
      'https://example.com/a\nb',
      'https://example.com/a\tb',
      'https://example.com/a b',
      'https://example.com/\u202Etxt.exe',
      'https://example.com/a\u0000b',
      'https://exa mple.com/',
      'https://example.com/%zz',
    ]) {
      const outcome = await invoke({ path });
      expect(outcome.ok, JSON.stringify(path)).toBe(false);
      expect(outcome.error, JSON.stringify(path)).toContain('refused to open URL');
    }
    expect(await invoke({ path: 'https://EXAMPLE.com/a/./b/../c' })).toEqual({ ok: true, value: null });
    await waitFor(() => (desktop.opened().length > 0 ? true : undefined), 'the normalized address');
    expect(desktop.opened()).toEqual(['https://example.com/a/c']);
  });

  it('rejects a call whose arguments cannot be sent, with an error text', async () => {
    const openedBefore = desktop.opened().length;
    const outcomes = await app.executeAsync<Outcome[]>(
      `const done = arguments[0];
       const host = window.__ZANDEL_HOST__;
       let deep = {};
       for (let i = 0; i < 5000; i++) deep = { deep };
       const cyclic = {}; cyclic.self = cyclic;
       const settle = (p) => p.then((value) => ({ ok: true, value }), (e) => ({ ok: false, error: e instanceof Error ? e.message : String(e) }));
       Promise.all([
         settle(host.invoke('plugin:shell|open', { path: () => 1 })),
         settle(host.invoke('plugin:shell|open', { path: Symbol('x') })),
         settle(host.invoke('plugin:shell|open', { path: deep })),
         settle(host.invoke('plugin:shell|open', { path: cyclic })),
         settle(host.invoke('plugin:shell|open', { path: 10n })),
       ]).then(done);`,
    );
    expect(outcomes.map((o) => o.ok)).toEqual([false, false, false, false, false]);
    expect(outcomes.map((o) => o.error)).toEqual([
      'cannot send a function to the host',
      'cannot send a symbol to the host',
      'cannot send arguments nested deeper than 64 levels',
      'cannot send arguments that contain themselves',
      'cannot send a bigint to the host',
    ]);
    expect(desktop.opened()).toHaveLength(openedBefore);
  });
});
