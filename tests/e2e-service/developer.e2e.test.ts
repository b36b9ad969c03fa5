// The developer console against the real zandel-service, with the other side played by
// the reviewer commands (`zandel-service apps ...`): a registered developer's app is
// submitted, shown as pending, denied with a reason and a message, then approved and
// its frontend served live.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { removeFolder, temporaryFolder } from './harness/localService';
import { createAccount, openPage, SERVICE_ORIGIN, signedIn, startStack, stopStack, type NewAccount, type OpenedPage, type Stack } from './harness';

const SOURCE = 'def get_weather(city: str) -> str:\n    """Look the weather up."""\n    return "sunny"\n\ndef _helper():\n    return 1\n';
const FRONTEND_HTML = '<!doctype html><title>Weather</title><h1>Weather frontend</h1>\n';

let stack: Stack;
let account: NewAccount;
let opened: OpenedPage | undefined;
let files: string;

beforeAll(async () => {
  stack = await startStack();
  account = await createAccount(stack.service, 'ada', 'ada@example.com');
  files = temporaryFolder('zandel-e2e-app-');
  writeFileSync(join(files, 'main.py'), SOURCE);
  mkdirSync(join(files, 'site'));
  writeFileSync(join(files, 'site', 'index.html'), FRONTEND_HTML);
});
afterEach(async () => {
  await opened?.close();
  opened = undefined;
});
afterAll(async () => {
  await stopStack();
  removeFolder(files);
});

const button = (page: Page, name: string | RegExp) => page.getByRole('button', { name, exact: typeof name === 'string' });

/** A fresh page in the developer console, signed in as the account (and as developer when a key is given). */
async function openConsole(key?: string): Promise<Page> {
  await opened?.close();
  opened = await openPage('/', { storage: signedIn(account), cookies: key ? { is_developer: 'true', developer_api: key } : {} });
  const page = opened.page;
  await page.getByRole('button', { name: 'Zandel Apps' }).click();
  await page.getByText('Select an interface').waitFor();
  await button(page, /Developer/).click();
  return page;
}

test('register, submit by the reviewer command, pending, denied with reason and message, approved and live', async () => {
  let page = await openConsole();
  await button(page, 'Initialize Account').click();
  await page.getByRole('heading', { name: 'My Applications' }).waitFor();
  const key = (await opened!.context.cookies()).find((cookie) => cookie.name === 'developer_api')?.value ?? '';
  expect(key).not.toBe('');

  // The key is checked: an unknown one cannot submit.
  const submit = ['submit', '--name', 'weather', '--description', 'Weather lookups.', '--source', join(files, 'main.py'), '--frontend', join(files, 'site')];
  await expect(stack.service.apps(submit, { ZANDEL_DEVELOPER_KEY: 'not-a-registered-key' })).rejects.toThrow();
  const submitted = await stack.service.apps(submit, { ZANDEL_DEVELOPER_KEY: key });
  expect(submitted.stdout).toContain('Submitted weather');
  expect((await stack.service.apps(['list'])).stdout).toContain('weather');

  page = await openConsole(key);
  await page.getByRole('heading', { name: 'My Applications' }).waitFor();
  await button(page, 'Pending/Dev').click();
  const rows = page.getByRole('listitem');
  await rows.filter({ hasText: 'weather' }).waitFor();
  await rows.filter({ hasText: 'weather' }).click();
  await page.getByText('PENDING APPROVAL').waitFor();
  await page.getByText('get_weather').first().waitFor();
  // A build under review is not live yet; its build id says it is staged.
  await page.getByText('Not Live (Offline)').waitFor();
  await page.getByText(/^STAGING:/).waitFor();

  await stack.service.apps(['review', 'weather', 'deny', '--reason', 'The description is too short.']);
  await stack.service.apps(['message', 'weather', 'Please say which cities work.']);
  page = await openConsole(key);
  await button(page, 'Pending/Dev').click();
  await page.getByRole('listitem').filter({ hasText: 'weather' }).click();
  await page.getByText('Please say which cities work.').waitFor();
  await expect.poll(() => page.getByText('The description is too short.').count()).toBe(2); // backend and frontend reasons

  await stack.service.apps(['review', 'weather', 'approve']);
  page = await openConsole(key);
  const released = page.getByRole('listitem').filter({ hasText: 'weather' });
  await released.waitFor();
  await released.click();
  const live = page.getByRole('link', { name: `${SERVICE_ORIGIN}/apps/weather/current` });
  await live.waitFor();

  // The live frontend is what was submitted.
  const frontend = await fetch(`${SERVICE_ORIGIN}/apps/weather/current/`);
  expect(frontend.status).toBe(200);
  expect(await frontend.text()).toBe(FRONTEND_HTML);
  const marketplace = await fetch(`${SERVICE_ORIGIN}/api/zandel_apps/live_apps`);
  expect(JSON.stringify(await marketplace.json())).toContain('weather');
  expect(opened!.pageErrors).toEqual([]);
  // The key is a credential: never in the service's log.
  expect(stack.service.log).not.toContain(key);
});
