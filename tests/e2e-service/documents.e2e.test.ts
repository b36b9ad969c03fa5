// A document written in the Notara tab, saved to the real zandel-service, shared, and
// its public share page fetched: the Markdown rendered, raw HTML shown as text.
import type { Page } from 'playwright-core';
import { createAccount, openPage, SERVICE_ORIGIN, signedIn, startStack, stopStack, type NewAccount, type OpenedPage, type Stack } from './harness';

const CONTENT = [
  '# Picnic plan',
  '',
  'Bring **lemonade** and *plums*.',
  '',
  '<script>alert("share page")</script>',
  '<img src="x" onerror="alert(2)">',
].join('\n');

let stack: Stack;
let account: NewAccount;
let opened: OpenedPage | undefined;

beforeAll(async () => {
  stack = await startStack();
  account = await createAccount(stack.service, 'ada', 'ada@example.com');
});
afterEach(async () => {
  await opened?.close();
  opened = undefined;
});
afterAll(stopStack);

async function openNotara(): Promise<Page> {
  opened = await openPage('/', { storage: signedIn(account) });
  await opened.page.getByRole('button', { name: /^Notara / }).click();
  await opened.page.getByRole('heading', { name: 'Notara', exact: true }).waitFor();
  return opened.page;
}

const card = (page: Page, name: string) => page.getByRole('button', { name, exact: true });
/** The whole card around a document's opening button (its date and share button). */
const cardBox = (page: Page, name: string) => page.getByTestId('document-grid').locator('div.group').filter({ has: card(page, name) });

test('a document is created, saved, shared, and its public page escapes raw HTML', async () => {
  let page = await openNotara();
  await page.getByRole('button', { name: 'New document' }).click();
  await page.getByRole('menuitem', { name: 'Create New Document' }).click();
  await page.getByLabel('Document Name').fill('Picnic');
  await page.getByLabel('Document Name').press('Enter');
  const editor = page.getByLabel('Document text');
  await editor.waitFor();
  await editor.fill(CONTENT);
  await page.getByRole('button', { name: 'Save Changes' }).click();
  await page.getByTestId('document-reader').locator('strong', { hasText: 'lemonade' }).waitFor();

  // A fresh page lists the document from the service and opens the saved text.
  await opened!.close();
  page = await openNotara();
  await card(page, 'Picnic').click();
  const reader = page.getByTestId('document-reader');
  await reader.locator('em', { hasText: 'plums' }).waitFor();
  await page.getByRole('button', { name: '← Back' }).click();

  await cardBox(page, 'Picnic').getByRole('button', { name: 'Share Document' }).click();
  const link = page.getByRole('dialog', { name: 'Share Document' }).getByLabel('Share Link');
  await link.waitFor();
  await expect.poll(() => link.inputValue()).toMatch(/\/zandel\/share_doc\/./);
  const shared = await link.inputValue();
  expect(shared.startsWith(`${SERVICE_ORIGIN}/zandel/share_doc/`)).toBe(true);

  // The public page, as any browser fetches it: no account, no client headers.
  const response = await fetch(shared);
  expect(response.status).toBe(200);
  expect(response.headers.get('content-type')).toMatch(/^text\/html/);
  const html = await response.text();
  expect(html).toContain('<strong>lemonade</strong>');
  expect(html).toContain('<em>plums</em>');
  expect(html).toContain('&lt;script&gt;');
  expect(html).not.toContain('<script');
  expect(html).not.toMatch(/<img[^>]*onerror/i);

  // Shown in a browser, the raw HTML is text and nothing runs.
  const visitor = await opened!.context.newPage();
  let dialogs = 0;
  visitor.on('dialog', (dialog) => {
    dialogs += 1;
    void dialog.dismiss();
  });
  await visitor.goto(shared);
  await visitor.getByText('<script>alert("share page")</script>').waitFor();
  expect(await visitor.locator('img').count()).toBe(0);
  expect(dialogs).toBe(0);

  // Another account's identifier cannot read the document list.
  const other = await createAccount(stack.service, 'eve', 'eve@example.com');
  const list = await fetch(`${SERVICE_ORIGIN}/api/tarvel/webapp/get_notes`, { headers: { 'Content-Type': 'application/json', 'account-id': other.AccountID } });
  expect(JSON.stringify(await list.json())).not.toContain('Picnic');
  expect(opened!.pageErrors).toEqual([]);
});

test('an unknown share id answers 404 without echoing the id as markup', async () => {
  const response = await fetch(`${SERVICE_ORIGIN}/zandel/share_doc/${encodeURIComponent('<b>nope</b>')}`);
  expect(response.status).toBe(404);
  expect(await response.text()).not.toContain('<b>nope</b>');
});
