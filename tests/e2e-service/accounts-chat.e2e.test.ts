// Sign-up, sign-in and a chat answer in Chromium against the real zandel-service, with
// the sign-up code read from the service's log and the answer from a fake model.
import type { Page } from 'playwright-core';
import { DEFAULT_MODEL_PIECES, MODEL_KEY, MODEL_NAME, openPage, startStack, stopStack, type OpenedPage, type Stack } from './harness';

const EMAIL = 'grace@example.com';
const PASSWORD = 'a long passphrase';
const WIDE_INPUT = 'Input command or query...';

let stack: Stack;
let opened: OpenedPage | undefined;

beforeAll(async () => {
  stack = await startStack();
});
afterEach(async () => {
  await opened?.close();
  opened = undefined;
});
afterAll(stopStack);

async function storedSession(page: Page) {
  return page.evaluate(() => ({
    logged_in: localStorage.getItem('logged_in'),
    account_id: localStorage.getItem('account_id'),
    username: localStorage.getItem('username'),
    email: localStorage.getItem('email'),
  }));
}

// The tests run in order and build on each other: the account of the first is used by the rest.
let accountId = '';

test('sign-up: a wrong code is refused, the code from the log creates the account', async () => {
  opened = await openPage('/signup');
  const { page } = opened;
  await page.locator('#username').fill('grace');
  await page.locator('#signup-email').fill(EMAIL);
  await page.locator('#signup-password').fill(PASSWORD);
  await page.locator('#confirm-password').fill(PASSWORD);
  await page.getByRole('button', { name: 'Sign Up' }).click();
  await page.getByText(`A code was sent to ${EMAIL}`).waitFor();

  const code = await stack.service.signUpCode(EMAIL);
  const wrong = code === '000000' ? '111111' : '000000';
  await page.locator('#code').fill(wrong);
  await page.getByRole('button', { name: 'Confirm' }).click();
  await page.getByText('Invalid code. Try again.').waitFor();

  await page.locator('#code').fill(code);
  await page.getByRole('button', { name: 'Confirm' }).click();
  await page.waitForURL((url) => url.pathname === '/');
  const session = await storedSession(page);
  expect(session).toMatchObject({ logged_in: 'true', username: 'grace', email: EMAIL });
  accountId = session.account_id ?? '';
  expect(accountId).not.toBe('');
  await page.getByRole('heading', { name: /Welcome back/ }).waitFor();

  // The password never shows in the log; the code does, since no mail server is set up.
  expect(stack.service.log).not.toContain(PASSWORD);
  expect(opened.pageErrors).toEqual([]);
});

test('sign-in: a wrong password is refused, the right one signs in to the same account', async () => {
  opened = await openPage('/login');
  const { page } = opened;
  await page.locator('#login-email').fill(EMAIL);
  await page.locator('#login-password').fill('not the passphrase');
  await page.getByRole('button', { name: 'Log In' }).click();
  await expect.poll(() => page.getByRole('alert').textContent()).toBe('Incorrect username or password.');
  expect(await storedSession(page)).toMatchObject({ logged_in: null });

  await page.locator('#login-password').fill(PASSWORD);
  await page.getByRole('button', { name: 'Log In' }).click();
  await page.waitForURL((url) => url.pathname === '/');
  expect(await storedSession(page)).toEqual({ logged_in: 'true', account_id: accountId, username: 'grace', email: EMAIL });
});

test('chat: the fake model answer streams into the page and is stored with the thread', async () => {
  expect(accountId).not.toBe('');
  const storage = { logged_in: 'true', account_id: accountId, username: 'grace', email: EMAIL };
  opened = await openPage('/', { storage });
  let page = opened.page;
  await page.getByRole('button', { name: /^Ilvo / }).click();
  await page.getByRole('button', { name: 'New', exact: true }).click();
  await page.getByRole('heading', { name: 'New Chat' }).waitFor();
  await page.getByPlaceholder(WIDE_INPUT).fill('Say hello');
  await page.getByPlaceholder(WIDE_INPUT).press('Enter');

  const answer = DEFAULT_MODEL_PIECES.join('');
  const answers = page.getByTestId('answer-bubble');
  await expect.poll(() => answers.last().textContent().then((text) => text?.trim())).toBe(answer);

  // The model got the conversation with the configured model name and key.
  const asked = stack.model.requests.find((request) => request.body.stream);
  expect(asked?.body.model).toBe(MODEL_NAME);
  expect(asked?.authorization).toBe(`Bearer ${MODEL_KEY}`);
  expect(asked?.body.messages?.at(-1)).toMatchObject({ role: 'user' });
  expect(JSON.stringify(asked?.body.messages?.at(-1)?.content)).toContain('Say hello');
  expect(stack.service.log).not.toContain(MODEL_KEY);

  // A fresh page reads the thread back from the service: question and answer.
  await opened.close();
  opened = await openPage('/', { storage });
  page = opened.page;
  await page.getByRole('button', { name: /^Ilvo / }).click();
  const history = page.getByRole('navigation', { name: 'Threads' });
  await history.getByRole('button', { name: /^Say hello/ }).click();
  await expect.poll(() => page.getByTestId(/bubble$/).allTextContents().then((texts) => texts.map((text) => text.trim()))).toEqual(['Say hello', answer]);
  expect(opened.pageErrors).toEqual([]);
});
