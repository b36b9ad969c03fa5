// The settings' email change against the real zandel-service: the service mails the
// code without showing it to the page, the page lets the service judge the typed
// code, and only the mailed code moves the address.
import { createAccount, openPage, SERVICE_ORIGIN, signedIn, startStack, stopStack, type NewAccount, type OpenedPage, type Stack } from './harness';

const NEW_EMAIL = 'ada.new@example.com';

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

async function storedEmail(): Promise<string> {
  const answer = await fetch(`${SERVICE_ORIGIN}/api/user`, { headers: { 'account-id': account.AccountID } });
  return ((await answer.json()) as { UserInfo: { Email: string } }).UserInfo.Email;
}

test('the address changes with the mailed code only', async () => {
  opened = await openPage('/', { storage: signedIn(account) });
  const { page } = opened;
  await page.getByRole('button', { name: 'Account settings' }).click();
  await page.getByRole('button', { name: 'Update Email' }).click();
  await page.getByLabel('New Email Address').fill(NEW_EMAIL);
  const answered = page.waitForResponse((response) => response.url().endsWith('/api/confirm_email'));
  await page.getByRole('button', { name: 'SEND VERIFICATION CODE' }).click();
  await page.getByText('Code sent to:').waitFor();
  const mailed = await stack.service.emailChangeCode(NEW_EMAIL);
  expect(await (await answered).text()).not.toContain(mailed);

  const codeField = page.getByLabel('6-Digit Code');
  await codeField.fill(mailed === '000000' ? '000001' : '000000');
  await page.getByRole('button', { name: 'VERIFY & UPDATE' }).click();
  await expect.poll(() => opened!.alerts).toEqual(['Invalid verification code.']);
  expect(await storedEmail()).toBe('ada@example.com');

  await codeField.fill(mailed);
  await page.getByRole('button', { name: 'VERIFY & UPDATE' }).click();
  await page.getByRole('button', { name: 'Update Email' }).waitFor();
  expect(await storedEmail()).toBe(NEW_EMAIL);
  expect(opened.alerts).toEqual(['Invalid verification code.']);
  expect(opened.pageErrors).toEqual([]);
});
