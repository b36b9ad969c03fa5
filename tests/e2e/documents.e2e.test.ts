// The "Notara" tab in a real browser against the fake service: the library, reading and
// editing, the toolbar, saving, creating, writing suggestions, sharing, image import,
// both layouts and the failure messages.
import type { Page } from 'playwright-core';
import { APP_ORIGIN, openApp, type OpenedApp } from './harness';

const ACCOUNT_ID = 'acc-notara-1';
const SIGNED_IN = { logged_in: 'true', account_id: ACCOUNT_ID, username: 'Ada', email: 'ada@example.com' };
const NOTES = [
  { Name: 'Groceries', Content: '# Groceries\n\nBuy **milk** and `bread`.\n\n| Item | Qty |\n|---|---|\n| Milk | 2 |', Created: '2025-03-07T10:15:00.000Z' },
  { Name: 'Trip plan', Content: '## Day one\n\nWalk to the lake.', Created: '2025-06-01T08:00:00.000Z' },
];
/** A 1×1 PNG. */
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
/** Set SCREENSHOT_DIR to keep pictures of the screens and dialogs. */
const SCREENSHOT_DIR = process.env.SCREENSHOT_DIR;

let h: OpenedApp | undefined;
let alerts: string[];

afterEach(async () => {
  await h?.close();
  h = undefined;
});

async function snapshot(page: Page, name: string) {
  if (SCREENSHOT_DIR) await page.screenshot({ path: `${SCREENSHOT_DIR}/${name}.png` });
}

async function openNotara(options: { width?: number; storage?: Record<string, string>; notes?: unknown } = {}): Promise<Page> {
  h = await openApp({ path: '/', width: options.width ?? 850, height: 850, storage: { ...SIGNED_IN, ...options.storage } });
  h.service.handle('GET', '/api/tarvel/webapp/get_notes', () => ({ json: options.notes ?? { Notes: NOTES } }));
  alerts = [];
  h.page.on('dialog', (dialog) => {
    alerts.push(dialog.message());
    void dialog.accept();
  });
  await h.page.getByRole('button', { name: 'Notara High-Speed Analysis', exact: true }).click();
  await h.page.getByRole('heading', { name: 'Notara', exact: true }).waitFor();
  return h.page;
}

const card = (page: Page, name: string) => page.getByRole('button', { name, exact: true });
/** The whole card around a document's opening button (its date and share button). */
const cardBox = (page: Page, name: string) => page.getByTestId('document-grid').locator('div.group').filter({ has: card(page, name) });
const editor = (page: Page) => page.getByLabel('Document text');
const cardNames = (page: Page) => page.getByTestId('document-grid').getByTestId('document-open').evaluateAll((cards) => cards.map((c) => c.getAttribute('aria-label')));
const storedList = (page: Page, key: string) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? '[]') as unknown, key);

test('list → open → edit → toolbar → save → reopen shows the saved text', async () => {
  const page = await openNotara();
  await card(page, 'Groceries').waitFor();
  const sentList = await h!.service.waitForRequest('GET', '/api/tarvel/webapp/get_notes');
  expect(sentList.headers['account-id']).toBe(ACCOUNT_ID);
  expect(sentList.headers['content-type']).toBe('application/json');
  await expect.poll(() => cardNames(page)).toEqual(['Groceries', 'Trip plan']);
  expect(await cardBox(page, 'Groceries').textContent()).toContain('Mar 7, 2025');
  await snapshot(page, 'documents-list');

  await card(page, 'Groceries').click();
  const reader = page.getByTestId('document-reader');
  await reader.locator('table').waitFor();
  expect(await reader.locator('strong').textContent()).toBe('milk');
  // The newest entry (the home view added one for the tab itself before it).
  expect(((await storedList(page, 'app_recents')) as unknown[])[0]).toEqual({
    name: 'Notara',
    description: 'Opened Groceries',
    icon: '/media/notara-logo.svg',
    documentToOpen: 'Groceries',
  });
  await snapshot(page, 'documents-reading');

  await page.getByRole('button', { name: 'Edit Document' }).click();
  const area = editor(page);
  await area.fill('Shopping list');
  // Select "list" and make it bold; the word stays selected.
  await area.evaluate((node: HTMLTextAreaElement) => node.setSelectionRange(9, 13));
  await page.getByRole('button', { name: 'Bold', exact: true }).click();
  expect(await area.inputValue()).toBe('Shopping **list**');
  expect(await area.evaluate((node: HTMLTextAreaElement) => [node.selectionStart, node.selectionEnd, document.activeElement === node])).toEqual([11, 15, true]);
  // A caret at the end: a table skeleton, the caret after it.
  await area.evaluate((node: HTMLTextAreaElement) => node.setSelectionRange(17, 17));
  await page.getByRole('button', { name: 'Table', exact: true }).click();
  expect(await area.inputValue()).toBe('Shopping **list**\n| Col 1 | Col 2 |\n|---|---|\n| Val 1 | Val 2 |\n');

  await page.getByRole('button', { name: 'Save Changes' }).click();
  const saved = await h!.service.waitForRequest('POST', '/api/save_note');
  expect(saved.headers['content-type']).toBe('application/json');
  expect(saved.headers.fw).toBe('yes');
  expect(saved.headers['account-id']).toBe(ACCOUNT_ID);
  expect(saved.json()).toEqual({ NoteName: 'Groceries', NoteContent: 'Shopping **list**\n| Col 1 | Col 2 |\n|---|---|\n| Val 1 | Val 2 |\n', Source: 'App' });
  await reader.locator('strong', { hasText: 'list' }).waitFor();

  await page.getByRole('button', { name: '← Back' }).click();
  await card(page, 'Groceries').click();
  await reader.locator('td', { hasText: 'Val 2' }).waitFor();
  expect(await reader.textContent()).toContain('Shopping list');
  expect(alerts).toEqual([]);
  expect(h!.consoleErrors).toEqual([]);
});

test('a recents entry opens its document without a new entry; "← Back" while editing asks, "Back to Dashboard" does not', async () => {
  const recent = { name: 'Notara', description: 'Opened Trip plan', icon: '/media/notara-logo.svg', documentToOpen: 'Trip plan' };
  h = await openApp({ path: '/', storage: { ...SIGNED_IN, app_recents: JSON.stringify([recent]) } });
  h.service.handle('GET', '/api/tarvel/webapp/get_notes', () => ({ json: { Notes: NOTES } }));
  const page = h.page;
  const questions: string[] = [];
  page.on('dialog', (dialog) => {
    questions.push(dialog.message());
    void dialog.dismiss();
  });
  await page.getByRole('button', { name: /Opened Trip plan/ }).click();
  await page.getByRole('heading', { name: 'Day one' }).waitFor();
  expect(await storedList(page, 'app_recents')).toEqual([recent]);

  await page.getByRole('button', { name: 'Edit Document' }).click();
  await page.getByRole('button', { name: '← Back' }).click();
  expect(questions).toEqual(['You have unsaved changes. Are you sure you want to leave?']);
  await editor(page).waitFor();
  await page.getByRole('button', { name: 'Back to Dashboard' }).click();
  await page.getByRole('heading', { name: /Welcome back/ }).waitFor();
  expect(questions).toHaveLength(1);
});

test('creating a document: untrimmed name, empty content sent, card first, editor with the starter text', async () => {
  const page = await openNotara({ width: 600 });
  await card(page, 'Groceries').waitFor();
  await page.getByRole('button', { name: 'New document' }).click();
  await page.getByRole('menuitem', { name: 'Create New Document' }).click();
  const name = page.getByLabel('Document Name');
  await name.pressSequentially('  Roadmap 2027 ok!');
  expect(await name.inputValue()).toBe('  Roadmap 2027 ');
  await page.getByText('Max 15 Characters').waitFor();
  await name.fill(' Roadmap ');
  await name.press('Enter');
  await editor(page).waitFor();
  const sent = await h!.service.waitForRequest('POST', '/api/save_note');
  expect(sent.json()).toEqual({ NoteName: ' Roadmap ', NoteContent: '', Source: 'Web' });
  expect(await editor(page).inputValue()).toBe('# New Document\nStart writing here...');
  await page.getByRole('button', { name: 'Cancel' }).click();
  await page.getByRole('button', { name: '← Back' }).click();
  await expect.poll(() => cardNames(page)).toEqual([' Roadmap ', 'Groceries', 'Trip plan']);
});

test('a suggestion offered after the idle pause is inserted at the caret', async () => {
  const page = await openNotara();
  await card(page, 'Trip plan').click();
  await page.getByRole('button', { name: 'Edit Document' }).click();
  const area = editor(page);
  await area.click();
  await area.press('End');
  await area.evaluate((node: HTMLTextAreaElement) => node.setSelectionRange(node.value.length - 1, node.value.length - 1));
  await area.pressSequentially(' soon');
  const bar = page.getByRole('group', { name: 'Writing suggestions' });
  expect(await bar.count()).toBe(0);
  await bar.waitFor({ timeout: 5000 });
  // "Walk to the lake soon." with the caret before the full stop.
  await bar.getByRole('button', { name: 'Sentence Completions' }).click();
  const drawer = page.getByRole('dialog', { name: 'Sentence Completions' });
  await drawer.getByText('as expected').waitFor();
  const sent = await h!.service.waitForRequest('POST', '/api/generate_sentence_completions');
  expect(sent.headers['content-type']).toBe('text/plain;charset=UTF-8');
  expect(sent.headers['account-id']).toBe(ACCOUNT_ID);
  expect(sent.json()).toEqual({ CurrentSentence: 'Walk to the lake soon.', EntireText: '## Day one\n\nWalk to the lake soon.', Title: 'Trip plan' });
  await snapshot(page, 'documents-suggestions');
  await drawer.getByText('as expected').click();
  expect(await area.inputValue()).toBe('## Day one\n\nWalk to the lake soon as expected.');
  expect(await bar.count()).toBe(0);
  expect(h!.consoleErrors).toEqual([]);
});

test('sharing: the link arrives, Copy writes it to the clipboard and reads "Copied!" for 2 s, and the system browser opens it', async () => {
  const page = await openNotara();
  await h!.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: APP_ORIGIN });
  await cardBox(page, 'Trip plan').getByRole('button', { name: 'Share Document' }).click();
  const dialog = page.getByRole('dialog', { name: 'Share Document' });
  const link = dialog.getByLabel('Share Link');
  await link.waitFor();
  const shared = await link.inputValue();
  expect(shared).toMatch(/\/zandel\/share_doc\/share-e2e-1$/);
  const sent = await h!.service.waitForRequest('POST', '/api/create_document_share_id');
  expect(sent.json()).toEqual({ title: 'Trip plan', content: NOTES[1].Content, creation_date: NOTES[1].Created });
  expect(await storedList(page, 'shared_documents')).toEqual([{ id: 'share-e2e-1', title: 'Trip plan' }]);
  await snapshot(page, 'documents-share');

  await dialog.getByRole('button', { name: 'Copy' }).click();
  await dialog.getByRole('button', { name: 'Copied!' }).waitFor();
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(shared);
  const copiedAt = Date.now();
  await dialog.getByRole('button', { name: 'Copy' }).waitFor({ timeout: 4000 });
  expect(Date.now() - copiedAt).toBeGreaterThan(1500);

  await dialog.getByRole('link', { name: 'Open link in new tab' }).click();
  const opened = await h!.host.waitForCall('plugin:shell|open');
  expect(opened.args).toEqual({ path: shared });
  expect(h!.context.pages()).toHaveLength(1);
});

async function openImport(page: Page) {
  await card(page, 'Groceries').waitFor();
  await page.getByRole('button', { name: 'New document' }).click();
  await page.getByRole('menuitem', { name: 'Upload Image' }).click();
  return page.getByRole('dialog', { name: 'Upload Image' });
}

test('an image chosen through the picker becomes the first card, unopened', async () => {
  const page = await openNotara();
  const dialog = await openImport(page);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), dialog.getByRole('button', { name: 'Browse Files' }).click()]);
  expect(await chooser.element().getAttribute('accept')).toBe('image/*');
  await chooser.setFiles({ name: 'whiteboard.png', mimeType: 'image/png', buffer: Buffer.concat([PNG, Buffer.alloc(1_572_864 - PNG.length)]) });
  await dialog.getByText('1.50 MB').waitFor();
  await snapshot(page, 'documents-import');
  await dialog.getByRole('button', { name: 'Upload' }).click();
  await dialog.waitFor({ state: 'detached' });

  const upload = await h!.service.waitForRequest('POST', '/api/handle_uploads');
  expect(upload.headers['content-type']).toMatch(/^multipart\/form-data; boundary=/);
  expect(upload.headers['account-id']).toBe(ACCOUNT_ID);
  const file = (await upload.formData()).get('file') as File;
  expect(file.name).toBe('whiteboard.png');
  expect(file.size).toBe(1_572_864);
  const save = await h!.service.waitForRequest('POST', '/api/save_note');
  expect(save.json()).toEqual({ NoteName: 'Imported photo', NoteContent: 'Text read from the photo.', Source: 'Web' });
  await expect.poll(() => cardNames(page)).toEqual(['Imported photo', 'Groceries', 'Trip plan']);
  expect(await page.getByTestId('document-reader').count()).toBe(0);
  expect(alerts).toEqual([]);
});

test('a file dropped on the drop zone is taken whatever its type, and imported', async () => {
  const page = await openNotara();
  const dialog = await openImport(page);
  const zone = dialog.getByTestId('drop-zone');
  const dataTransfer = await page.evaluateHandle(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File(['scanned words'], 'scan.txt', { type: 'text/plain' }));
    return transfer;
  });
  await zone.dispatchEvent('dragenter', { dataTransfer });
  await zone.dispatchEvent('dragover', { dataTransfer });
  expect(await zone.getAttribute('class')).toContain('border-white ');
  await zone.dispatchEvent('drop', { dataTransfer });
  await dialog.getByText('scan.txt').waitFor();
  expect(await zone.getAttribute('class')).not.toContain('border-white ');
  await dialog.getByRole('button', { name: 'Upload' }).click();
  await dialog.waitFor({ state: 'detached' });
  const upload = await h!.service.waitForRequest('POST', '/api/handle_uploads');
  const file = (await upload.formData()).get('file') as File;
  expect([file.name, await file.text()]).toEqual(['scan.txt', 'scanned words']);
  await expect.poll(() => cardNames(page)).toEqual(['Imported photo', 'Groceries', 'Trip plan']);
});

describe('failure messages', () => {
  test('a list that cannot be read shows the red box and logs it', async () => {
    const page = await openNotara({ notes: 'not used' });
    h!.service.handle('GET', '/api/tarvel/webapp/get_notes', () => ({ destroy: true }));
    await page.getByRole('button', { name: 'Back to Dashboard' }).click();
    await page.getByRole('button', { name: 'Notara High-Speed Analysis', exact: true }).click();
    await page.getByText('Failed to load notes. Please try again.').waitFor();
    expect(h!.consoleErrors.some((line) => line.startsWith('Error fetching notes:'))).toBe(true);
  });

  test('save, create, suggestions, share and import failures each say so', async () => {
    const page = await openNotara();
    h!.service.handle('POST', '/api/save_note', () => ({ status: 500, json: {} }));
    h!.service.handle('POST', '/api/generate_paragraph_completions', () => ({ status: 500, json: {} }));
    h!.service.handle('POST', '/api/generate_sentence_completions', () => ({ json: { Nothing: true } }));
    h!.service.handle('POST', '/api/create_document_share_id', () => ({ json: {} }));
    h!.service.handle('POST', '/api/handle_uploads', () => ({ json: { Data: [] } }));

    await card(page, 'Groceries').click();
    await page.getByRole('button', { name: 'Edit Document' }).click();
    await editor(page).pressSequentially('x');
    await page.getByRole('button', { name: 'Save Changes' }).click();
    await expect.poll(() => alerts).toEqual(['Failed to save document.']);
    await editor(page).waitFor();

    const bar = page.getByRole('group', { name: 'Writing suggestions' });
    await bar.waitFor({ timeout: 5000 });
    await bar.getByRole('button', { name: 'Paragraph Completions' }).click();
    await expect.poll(() => alerts.length).toBe(2);
    await page.getByText('No suggestions generated.').waitFor();
    await page.getByRole('button', { name: 'Regenerate Suggestions' }).waitFor();
    await page.getByRole('dialog', { name: 'Paragraph Completions' }).getByRole('button', { name: 'Close', exact: true }).click();
    await bar.getByRole('button', { name: 'Sentence Completions' }).click();
    await expect.poll(() => alerts.length).toBe(3);
    expect(await page.getByRole('dialog', { name: 'Sentence Completions' }).count()).toBe(0);

    await page.getByRole('button', { name: 'Share', exact: true }).click();
    await expect.poll(() => alerts.length).toBe(4);
    expect(await page.getByRole('dialog', { name: 'Share Document' }).count()).toBe(0);
    await page.getByRole('button', { name: 'Cancel' }).click();
    await page.getByRole('button', { name: '← Back' }).click();

    await page.getByRole('button', { name: 'New document' }).click();
    await page.getByRole('menuitem', { name: 'Create New Document' }).click();
    await page.getByLabel('Document Name').fill('Draft');
    await page.getByRole('button', { name: 'Create Document' }).click();
    await expect.poll(() => alerts.length).toBe(5);
    expect(await page.getByLabel('Document Name').inputValue()).toBe('Draft');
    await page.getByRole('dialog', { name: 'Create New Document' }).getByRole('button', { name: 'Close' }).click();

    const dialog = await openImport(page);
    await dialog.locator('input[type=file]').setInputFiles({ name: 'a.png', mimeType: 'image/png', buffer: PNG });
    await dialog.getByRole('button', { name: 'Upload' }).click();
    await expect.poll(() => alerts.length).toBe(6);
    await dialog.getByText('a.png').waitFor();

    expect(alerts).toEqual([
      'Failed to save document.',
      'ERROR! Could not generate suggestions.',
      'Failed to generate suggestions.',
      'Could not generate share link. Please try again.',
      'Failed to save note. Please try again.',
      'Failed to process photo upload. Please try again.',
    ]);
    const logged = h!.consoleErrors.filter((line) => !line.startsWith('Failed to load resource'));
    expect(logged.map((line) => line.split(':')[0])).toEqual(['AI Generation failed Error', 'Share error', 'Error saving note', 'Error processing photo upload']);
  });

  test('an answer arriving after the view was left is dropped without console errors', async () => {
    const page = await openNotara();
    let release: () => void = () => undefined;
    const held = new Promise<void>((resolve) => (release = resolve));
    h!.service.handle('GET', '/api/tarvel/webapp/get_notes', async () => {
      await held;
      return { text: 'not json' };
    });
    await page.getByRole('button', { name: 'Back to Dashboard' }).click();
    await page.getByRole('button', { name: 'Notara High-Speed Analysis', exact: true }).click();
    await page.getByText('Loading documents...').waitFor();
    await page.getByRole('button', { name: 'Back to Dashboard' }).click();
    release();
    await h!.service.waitForRequest('GET', '/api/tarvel/webapp/get_notes');
    await page.waitForTimeout(300);
    expect(h!.consoleErrors).toEqual([]);
    expect(alerts).toEqual([]);
  });
});

test('narrow layout: one column of cards, the document name under "Document /"', async () => {
  const page = await openNotara({ width: 600 });
  await card(page, 'Groceries').waitFor();
  const boxes = await Promise.all([card(page, 'Groceries').boundingBox(), card(page, 'Trip plan').boundingBox()]);
  expect(boxes[1]!.y).toBeGreaterThan(boxes[0]!.y + boxes[0]!.height - 1);
  await snapshot(page, 'documents-list-narrow');
  await card(page, 'Groceries').click();
  const heading = page.getByRole('heading', { level: 1 }).first();
  const parts = heading.locator('span');
  const [label, name] = [await parts.nth(0).boundingBox(), await parts.nth(1).boundingBox()];
  expect(name!.y).toBeGreaterThan(label!.y + label!.height - 1);
  await page.setViewportSize({ width: 850, height: 850 });
  const wide = [await parts.nth(0).boundingBox(), await parts.nth(1).boundingBox()];
  expect(Math.abs(wide[1]!.y - wide[0]!.y)).toBeLessThan(10);
});
