// The writing tools inside the real app: a three-page PDF chosen through the file input
// is read by the PDF reader's worker in WebKitGTK, rewritten by the fake service, and the
// result is copied to the system clipboard of the test's display.
import { execFile } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { describe, expect, it } from 'vitest';
import { THREE_PAGES, THREE_PAGES_TEXT, makePdf } from '../../ui/writing/testing/samplePdfs';
import { appOrigin, openDashboardSignedIn, waitFor, waitForText } from './harness';
import { appSuite } from './suite';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-1', username: 'Ada', email: 'ada@example.com' };
const REWRITTEN = '# Rewritten\n\nThree pages, **one** flowing text.';
const byText = (text: string) => `//button[normalize-space()="${text}"]`;

describe('Rephra in the real app', () => {
  const suite = appSuite({ fakeService: true });

  it('rewrites a three-page PDF read by the worker and copies the result to the system clipboard', async () => {
    const { service, desktop } = suite;
    service.handle('POST', '/api/quick_rewrite_jr', () => ({ json: { EntireNewEssay: REWRITTEN } }));
    const app = await suite.launch();
    await openDashboardSignedIn(app, SIGNED_IN);

    await app.click('button[aria-label^="Rephra "]');
    await waitForText(app, 'Rewrite any piece of text, file, or document.');
    await app.click(byText('Upload File'), 'xpath');
    const pdf = join(desktop.root, 'three pages.pdf');
    writeFileSync(pdf, await makePdf(THREE_PAGES));
    // WebDriver hands the file to the page's file input, as the file chooser would; the
    // driver only types into an input it can see, so the hidden one is shown first.
    await app.execute(`document.querySelector('input[type="file"]').hidden = false`);
    await app.type('input[type="file"]', pdf);
    await waitForText(app, 'three pages.pdf');
    await app.click(byText('Submit File'), 'xpath');

    const sent = await service.waitForRequest('POST', '/api/quick_rewrite_jr', 20_000);
    expect(sent.json()).toEqual({ essay: THREE_PAGES_TEXT });
    expect(sent.headers).toMatchObject({ 'content-type': 'application/json', fw: 'yes', 'account-id': 'acc-1' });
    await waitForText(app, 'one flowing text.');
    // The reader parsed in a worker started from the page's own worker asset.
    // WebKit files a resource's timing entry a moment after the load, so wait for it.
    const workerScripts = await waitFor(
      () =>
        app
          .execute<string[]>(`return performance.getEntriesByType('resource').map((e) => e.name).filter((name) => /pdf\\.worker/.test(name))`)
          .then((names) => (names.length > 0 ? names : undefined)),
      'the worker entry',
    );
    expect(workerScripts).toHaveLength(1);
    expect(workerScripts[0].startsWith(`${appOrigin}/assets/`)).toBe(true);

    // The button sits under the result, below the fold, and the dashboard's scrolling area
    // scrolls smoothly, so the driver finds it still outside the window: it is brought into
    // view at once first. The click stays the driver's, a real user gesture, as the clipboard asks.
    await app.execute(
      `document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue.scrollIntoView({ block: 'center', behavior: 'instant' })`,
      byText('Copy Text'),
    );
    // Records how the web view's own clipboard facility answers, passing the call through.
    await app.execute(`
      const write = navigator.clipboard.writeText.bind(navigator.clipboard);
      window.__clipboardWrites = [];
      navigator.clipboard.writeText = (text) => write(text).then(
        () => void window.__clipboardWrites.push('written'),
        (error) => { window.__clipboardWrites.push('refused: ' + error); throw error; });`);
    await app.click(byText('Copy Text'), 'xpath');
    await waitFor(() => app.execute<boolean>(`return [...document.querySelectorAll('button')].some((b) => b.textContent === 'Copied' && b.disabled) || undefined`), '"Copied"');
    const run = promisify(execFile);
    const clipboard = await waitFor(async () => {
      const { stdout } = await run('xclip', ['-o', '-selection', 'clipboard'], { env: { ...process.env, DISPLAY: desktop.display } }).catch(() => ({ stdout: '' }));
      return stdout === REWRITTEN ? stdout : undefined;
    }, 'the rewritten text on the clipboard');
    expect(clipboard).toBe(REWRITTEN);
    // WebKitGTK's system clipboard took it; the hidden text area was not needed.
    expect(await app.execute<string[]>('return window.__clipboardWrites')).toEqual(['written']);
  });
});
