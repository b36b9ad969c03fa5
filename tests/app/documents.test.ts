// Notara inside the real app: a document created, edited and saved; its share link read
// back from the system clipboard of the test's display; and a picture dragged from
// another application onto the import dialog's drop zone.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, describe, expect, it } from 'vitest';
import { appBinary, appOrigin, settle, waitFor, waitForText } from './harness';
import { appSuite } from './suite';
import type { Session } from './webdriver';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-notara', username: 'Ada', email: 'ada@example.com' };
const byText = (text: string, tag = 'button') => `//${tag}[normalize-space()="${text}"]`;
const run = promisify(execFile);
/** A 1×1 PNG. */
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
const dragSource = resolve(process.env.ZANDEL_DRAG_SOURCE ?? join(dirname(appBinary), '../tests/app/zandel_drag_source'));

const exists = (app: Session, selector: string) =>
  waitFor(() => app.execute<boolean>(`return document.querySelector(arguments[0]) !== null || undefined`, selector), selector);

describe('Notara in the real app', () => {
  const suite = appSuite({ fakeService: true });
  let app: Session;
  let source: ChildProcess | undefined;
  afterAll(() => source?.kill());

  async function openNotara(): Promise<void> {
    suite.service.reset();
    app = await suite.launch();
    await app.execute(`localStorage.clear(); for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);`, SIGNED_IN);
    await app.navigate(`${appOrigin}/`);
    await settle(app);
    await waitForText(app, 'Welcome back, Ada');
    await app.click('button[aria-label^="Notara "]');
    await waitForText(app, 'Groceries');
  }

  it('creates, edits and saves a document', async () => {
    const { service } = suite;
    await openNotara();
    await app.click('button[aria-label="New document"]');
    await app.click(byText('Create New Document'), 'xpath');
    await exists(app, '#notara-new-name');
    await app.type('#notara-new-name', 'Field notes\uE007');
    await exists(app, 'textarea[aria-label="Document text"]');
    const created = await service.waitForRequest('POST', '/api/save_note');
    expect(created.json()).toEqual({ NoteName: 'Field notes', NoteContent: '', Source: 'Web' });

    // Put the caret at the end and type, as a user would.
    // The editor may still be swapping in when the request is seen, so wait for its text area.
    await waitFor(
      async () =>
        (await app.execute<boolean | null>(
          `const a = document.querySelector('textarea[aria-label="Document text"]'); if (!a) return false; a.focus(); a.setSelectionRange(a.value.length, a.value.length); return true;`,
        )) === true
          ? true
          : undefined,
      'the document text area',
    );
    await app.type('textarea[aria-label="Document text"]', '\uE007Seen a heron today.');
    await app.click(byText('Save Changes'), 'xpath');
    await waitForText(app, 'Seen a heron today.');
    const saves = service.requestsTo('POST', '/api/save_note');
    expect(saves).toHaveLength(2);
    expect(saves[1].headers).toMatchObject({ 'content-type': 'application/json', fw: 'yes', 'account-id': 'acc-notara' });
    expect(saves[1].json()).toEqual({ NoteName: 'Field notes', NoteContent: '# New Document\nStart writing here...\nSeen a heron today.', Source: 'App' });
    expect(await app.execute<number>(`return document.querySelectorAll('textarea').length`)).toBe(0);
  });

  it('shares the open document and puts the link on the system clipboard', async () => {
    const { service, desktop } = suite;
    await openNotara();
    await app.click('button[data-testid="document-open"][aria-label="Groceries"]');
    await waitForText(app, 'Edit Document');
    await app.click(byText('Share'), 'xpath');
    const link = await waitFor(
      async () => (await app.execute<string | null>(`const input = document.querySelector('#notara-share-link'); return input && input.value ? input.value : null`)) ?? undefined,
      'the share link',
    );
    expect(link).toMatch(/\/zandel\/share_doc\/share-e2e-1$/);
    const sent = await service.waitForRequest('POST', '/api/create_document_share_id');
    expect(sent.json()).toMatchObject({ title: 'Groceries', creation_date: '2025-03-07T10:15:00.000Z' });

    await app.click(byText('Copy'), 'xpath');
    await waitForText(app, 'Copied!');
    const clipboard = await waitFor(async () => {
      const { stdout } = await run('xclip', ['-o', '-selection', 'clipboard'], { env: { ...process.env, DISPLAY: desktop.display } }).catch(() => ({ stdout: '' }));
      return stdout === link ? stdout : undefined;
    }, 'the link on the clipboard');
    expect(clipboard).toBe(link);
    expect(JSON.parse(await app.execute<string>(`return localStorage.getItem('shared_documents')`))).toEqual([{ id: 'share-e2e-1', title: 'Groceries' }]);
  });

  it('imports a picture dropped on the drop zone from another application', async () => {
    const { service, desktop } = suite;
    await openNotara();
    await app.click('button[aria-label="New document"]');
    await app.click(byText('Upload Image'), 'xpath');
    await exists(app, '[data-testid="drop-zone"]');

    const picture = join(desktop.root, 'heron.png');
    writeFileSync(picture, PNG);
    source = spawn(dragSource, [picture], { env: { ...process.env, DISPLAY: desktop.display }, stdio: 'ignore' });
    const xdotool = (...args: string[]) => run('xdotool', args, { env: { ...process.env, DISPLAY: desktop.display } });
    await waitFor(async () => {
      const found = await xdotool('search', '--onlyvisible', '--name', 'drag source').catch(() => undefined);
      return found?.stdout.trim() ? true : undefined;
    }, 'the drag source window');

    // The zone's centre on the screen: the window's place plus the zone's place in the page.
    const window = await app.windowRect();
    const zone = await app.execute<{ x: number; y: number }>(
      `const r = document.querySelector('[data-testid="drop-zone"]').getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
    );
    const target = { x: Math.round(window.x + zone.x), y: Math.round(window.y + zone.y) };
    await xdotool('mousemove', '1100', '200');
    await xdotool('mousedown', '1');
    for (const step of [0.1, 0.3, 0.5, 0.7, 0.9]) {
      await xdotool('mousemove', String(Math.round(1100 + (target.x - 1100) * step)), String(Math.round(200 + (target.y - 200) * step)));
      await new Promise((r) => setTimeout(r, 80));
    }
    await xdotool('mousemove', String(target.x), String(target.y));
    await new Promise((r) => setTimeout(r, 400));
    await xdotool('mousemove', String(target.x + 5), String(target.y + 5));
    await new Promise((r) => setTimeout(r, 400));
    await xdotool('mouseup', '1');

    await waitForText(app, 'heron.png');
    await app.click(byText('Upload'), 'xpath');
    const upload = await service.waitForRequest('POST', '/api/handle_uploads');
    const file = (await upload.formData()).get('file') as File;
    expect(file.name).toBe('heron.png');
    expect(Buffer.from(await file.arrayBuffer())).toEqual(PNG);
    const save = await service.waitForRequest('POST', '/api/save_note');
    expect(save.json()).toEqual({ NoteName: 'Imported photo', NoteContent: 'Text read from the photo.', Source: 'Web' });
    const names = await waitFor(async () => {
      const list = await app.execute<string[]>(`return [...document.querySelectorAll('[data-testid="document-grid"] [data-testid="document-open"]')].map((c) => c.getAttribute('aria-label'))`);
      return list[0] === 'Imported photo' ? list : undefined;
    }, 'the imported card first');
    expect(names).toEqual(['Imported photo', 'Groceries']);
  });
});
