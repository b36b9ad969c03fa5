// Every feature by keyboard alone, in a real browser against the fake service: Tab,
// Shift+Tab, Enter, Space, arrows and Escape only (no clicks, no focusing by script). Each
// walk also fails when a control it passes shows no focus indicator.
import type { Page } from 'playwright-core';
import { DEFAULT_ACCOUNT, openApp, type OpenedApp } from './harness';
import { activate, focusProblems, hasFocus, press, tabTo, typeText } from './harness/keyboard';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-keys', username: 'Ada', email: 'ada@example.com' };

let h: OpenedApp | undefined;
let alerts: string[];

afterEach(async () => {
  await h?.close();
  h = undefined;
});

async function open(path: string, storage: Record<string, string>): Promise<Page> {
  h = await openApp({ path, storage });
  alerts = [];
  h.page.on('dialog', (dialog) => {
    alerts.push(dialog.message());
    void dialog.accept();
  });
  // Transitions end at once, so a control's look is read as it settles.
  await h.page.emulateMedia({ reducedMotion: 'reduce' });
  return h.page;
}

/** A catalogue card by its tool's name (the catalogue comes before the recents, which name tools too). */
const card = (page: Page, label: string) => page.getByRole('button', { name: new RegExp(`^${label} `) }).first();
const home = (page: Page) => page.getByRole('button', { name: 'ZANDEL home', exact: true });

async function openSignedIn(): Promise<Page> {
  const page = await open('/', SIGNED_IN);
  await page.getByRole('heading', { name: 'Welcome back, Ada' }).waitFor();
  return page;
}

/** Opens a tool from the home screen's catalogue with Tab and Enter. */
async function openTool(page: Page, label: string): Promise<void> {
  await activate(page, card(page, label));
}

async function expectNoFocusProblems(page: Page): Promise<void> {
  expect(await focusProblems(page)).toEqual([]);
  expect(alerts).toEqual([]);
  expect(h!.pageErrors).toEqual([]);
}

test('sign in with email and password, then open every tool from the catalogue and come back', async () => {
  const page = await open('/login', {});
  await page.getByRole('button', { name: 'Log In' }).waitFor();
  await tabTo(page, page.locator('#login-email'));
  await typeText(page, 'ada@example.com');
  await tabTo(page, page.locator('#login-password'));
  await typeText(page, 'correct horse');
  await activate(page, page.getByRole('button', { name: 'Log In' }));
  await page.getByRole('heading', { name: `Welcome back, ${DEFAULT_ACCOUNT.Username}` }).waitFor();
  expect((await h!.service.waitForRequest('POST', '/api/login')).headers).toMatchObject({ un: 'ada@example.com', pw: 'correct horse' });

  const tools: { label: string; shows: (p: Page) => ReturnType<Page['getByRole']> }[] = [
    { label: 'Ilvo', shows: (p) => p.getByRole('navigation', { name: 'Threads' }) },
    { label: 'Notara', shows: (p) => p.getByRole('heading', { name: 'Notara', exact: true }) },
    { label: 'Rephra', shows: (p) => p.getByRole('heading', { name: 'Rephra', level: 1 }) },
    { label: 'Lintra', shows: (p) => p.getByRole('heading', { name: 'Lintra', level: 1 }) },
    { label: 'Vizora', shows: (p) => p.getByRole('heading', { name: 'VIZORA' }) },
  ];
  for (const tool of tools) {
    await openTool(page, tool.label);
    await tool.shows(page).waitFor();
    // Focus stays on the page (not lost to nowhere), and Shift+Tab reaches the header's way home.
    await activate(page, home(page), 'Enter', { backwards: true });
    await card(page, tool.label).waitFor();
  }
  // The apps platform takes the whole window; its own Back returns.
  await openTool(page, 'Zandel Apps');
  await page.getByText('Select an interface').waitFor();
  await activate(page, page.getByRole('button', { name: 'Back', exact: true }));
  await card(page, 'Zandel Apps').waitFor();
  await expectNoFocusProblems(page);
});

test('chat: a new thread, a message sent with Enter, the answer seen and announced', async () => {
  const page = await openSignedIn();
  await openTool(page, 'Ilvo');
  await page.getByRole('navigation', { name: 'Threads' }).getByText('Sample thread').waitFor();
  await activate(page, page.getByRole('button', { name: 'New', exact: true }));
  await page.getByRole('heading', { name: 'New Chat' }).waitFor();
  const input = page.getByRole('textbox', { name: 'Input command or query' });
  await tabTo(page, input);
  await typeText(page, 'Hello there');
  await press(page, 'Enter');
  const sent = await h!.service.waitForRequest('POST', '/api/send_aichat');
  expect(JSON.parse(String((await sent.formData()).get('json_data')))).toMatchObject({ Message: 'Hello there' });
  await expect.poll(() => page.getByTestId('chat-status').textContent()).toBe('Answer complete');
  expect(await page.getByTestId('answer-bubble').last().textContent()).not.toBe('');
  // The field keeps focus for the next message, and is empty again.
  expect(await hasFocus(input)).toBe(true);
  expect(await input.inputValue()).toBe('');
  await expectNoFocusProblems(page);
});

test('documents: the "+" menu with arrows and Escape, then open one, edit it and save', async () => {
  const page = await openSignedIn();
  await openTool(page, 'Notara');
  const menuButton = page.getByRole('button', { name: 'New document' });
  const create = page.getByRole('menuitem', { name: 'Create New Document' });
  const upload = page.getByRole('menuitem', { name: 'Upload Image' });
  // Enter opens the menu on its first item; arrows move and wrap; Escape closes it on its button.
  await activate(page, menuButton);
  expect(await hasFocus(create)).toBe(true);
  await press(page, 'ArrowDown');
  expect(await hasFocus(upload)).toBe(true);
  await press(page, 'ArrowDown');
  expect(await hasFocus(create)).toBe(true);
  await press(page, 'ArrowUp');
  expect(await hasFocus(upload)).toBe(true);
  await press(page, 'Escape');
  expect(await page.getByRole('menu').count()).toBe(0);
  expect(await hasFocus(menuButton)).toBe(true);
  // ArrowDown opens it too; the new-document dialog takes focus, Escape cancels it, focus returns.
  await press(page, 'ArrowDown');
  await press(page, 'Enter');
  const dialog = page.getByRole('dialog', { name: 'Create New Document' });
  await dialog.waitFor();
  expect(await dialog.evaluate((node) => node.contains(document.activeElement))).toBe(true);
  await press(page, 'Escape');
  await dialog.waitFor({ state: 'detached' });
  expect(await hasFocus(menuButton)).toBe(true);

  await activate(page, page.getByRole('button', { name: 'Groceries', exact: true }));
  const reader = page.getByTestId('document-reader');
  await reader.waitFor();
  await activate(page, page.getByRole('button', { name: 'Edit Document' }));
  const editor = page.getByLabel('Document text');
  await tabTo(page, editor);
  // To the end of the text, then a new line.
  await press(page, 'Control+End');
  await typeText(page, '\n- eggs');
  await activate(page, page.getByRole('button', { name: 'Save Changes' }));
  const saved = await h!.service.waitForRequest('POST', '/api/save_note');
  expect(saved.json()).toMatchObject({ NoteName: 'Groceries', NoteContent: '# Groceries\n\n- milk\n- bread\n- eggs' });
  await reader.getByText('eggs').waitFor();
  await expectNoFocusProblems(page);
});

test('hub: the calculator, then a quiz played to its result', async () => {
  const page = await openSignedIn();
  await openTool(page, 'Vizora');
  await tabTo(page, page.getByRole('textbox', { name: 'Calculator' }));
  await typeText(page, '6*7');
  await expect.poll(() => page.getByTestId('calculator-result').textContent()).toBe('= 42');

  await activate(page, page.getByRole('button', { name: /Understand anything/ }));
  await tabTo(page, page.getByRole('textbox', { name: 'Topic' }));
  await typeText(page, 'Numbers');
  await press(page, 'Enter');
  await page.getByRole('heading', { name: 'Select Proficiency' }).waitFor();
  await activate(page, page.getByRole('button', { name: 'Beginner' }));
  await page.getByRole('heading', { name: 'Choose your path' }).waitFor();
  await activate(page, page.getByRole('button', { name: 'QUIZ' }));
  await page.getByText('QUESTION 1/2').waitFor();

  // Space picks an answer, Enter goes on.
  await activate(page, page.getByRole('button', { name: '4', exact: true }), ' ');
  expect(await page.getByRole('button', { name: '4', exact: true }).getAttribute('aria-pressed')).toBe('true');
  await activate(page, page.getByRole('button', { name: 'NEXT' }));
  await page.getByText('QUESTION 2/2').waitFor();
  // The new question disabled NEXT under the keyboard: focus is back at the question's start.
  await press(page, 'Tab');
  expect(await hasFocus(page.getByRole('button', { name: 'Mars' }))).toBe(true);
  await activate(page, page.getByRole('button', { name: 'Venus' }), ' ');
  await activate(page, page.getByRole('button', { name: 'FINISH' }));
  await page.getByText('1/2 Correct Answers').waitFor();
  // Focus stayed with the result: RESTART has it, or is the next stop.
  await tabTo(page, page.getByRole('button', { name: 'RESTART' }), { max: 1 });
  await expectNoFocusProblems(page);
});
