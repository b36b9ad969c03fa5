// Every main screen in a real browser, checked with axe-core against the WCAG 2.0/2.1 A and
// AA rules: no serious or critical violation may remain.
import type { Page } from 'playwright-core';
import { openApp, type OpenedApp } from './harness';
import { seriousAxeFindings } from './harness/axe';
import { fieldsNamedOnlyByPlaceholder } from './harness/fieldNames';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-1', username: 'Ada', email: 'ada@example.com' };

/**
 * Nodes inside the chat's own components that still fail and are fixed with the chat's
 * conversation work; everything else on the chat screen is checked.
 */
const CHAT_EXCLUDED: string[] = [];

let h: OpenedApp | undefined;

afterEach(async () => {
  await h?.close();
  h = undefined;
});

/** A catalogue card, by the tool's name at the start of its name (the home screen has no recents here). */
const toolCard = (page: Page, label: string) => page.getByRole('button', { name: new RegExp(`^${label}(\\s|$)`) }).last();

async function openTool(page: Page, label: string) {
  await page.getByRole('heading', { name: 'Welcome back, Ada' }).waitFor();
  await toolCard(page, label).click();
}

interface Screen {
  name: string;
  path: string;
  signedIn: boolean;
  /** Brings the screen up and waits until its content is shown. */
  show: (page: Page) => Promise<void>;
  exclude?: string[];
}

const SCREENS: Screen[] = [
  { name: 'login', path: '/login', signedIn: false, show: (page) => page.getByRole('button', { name: 'Log In' }).waitFor() },
  { name: 'signup', path: '/signup', signedIn: false, show: (page) => page.getByRole('heading').first().waitFor() },
  { name: 'home', path: '/', signedIn: true, show: (page) => page.getByRole('heading', { name: 'Welcome back, Ada' }).waitFor() },
  {
    name: 'chat',
    path: '/',
    signedIn: true,
    show: async (page) => {
      await openTool(page, 'Ilvo');
      await page.getByText('Sample thread').first().waitFor();
    },
    exclude: CHAT_EXCLUDED,
  },
  {
    name: 'chat conversation, a message typed',
    path: '/',
    signedIn: true,
    show: async (page) => {
      await openTool(page, 'Ilvo');
      await page.getByRole('navigation', { name: 'Threads' }).getByRole('button', { name: /^Sample thread/ }).click();
      await page.getByTestId('answer-bubble').first().waitFor();
      // With text typed the placeholder is gone: the field must still have a name.
      await page.getByRole('textbox').last().fill('A question typed, not sent');
    },
  },
  {
    name: 'documents',
    path: '/',
    signedIn: true,
    show: async (page) => {
      await openTool(page, 'Notara');
      await page.getByTestId('document-grid').waitFor();
    },
  },
  {
    name: 'rewrite',
    path: '/',
    signedIn: true,
    show: async (page) => {
      await openTool(page, 'Rephra');
      await page.getByRole('heading', { name: 'Rephra', level: 1 }).waitFor();
    },
  },
  {
    name: 'proofread',
    path: '/',
    signedIn: true,
    show: async (page) => {
      await openTool(page, 'Lintra');
      await page.getByRole('heading', { name: 'Lintra', level: 1 }).waitFor();
    },
  },
  {
    name: 'hub',
    path: '/',
    signedIn: true,
    show: async (page) => {
      await openTool(page, 'Vizora');
      await page.getByTestId('stock-card').first().waitFor();
    },
  },
  {
    name: 'developer platform',
    path: '/',
    signedIn: true,
    show: async (page) => {
      await openTool(page, 'Zandel Apps');
      await page.getByText('Select an interface').waitFor();
    },
  },
  {
    name: 'settings',
    path: '/',
    signedIn: true,
    show: async (page) => {
      await page.getByRole('button', { name: 'Account settings' }).click();
      await page.getByRole('dialog', { name: 'Account settings' }).waitFor();
    },
  },
];

describe('axe on every main screen', () => {
  test.each(SCREENS)('$name has no serious or critical violation, and every text field a name of its own', async (screen) => {
    h = await openApp({ path: screen.path, storage: screen.signedIn ? SIGNED_IN : {} });
    h.page.on('dialog', (dialog) => void dialog.accept());
    await screen.show(h.page);
    // Let entrance transitions settle so colours are measured as shown.
    await h.page.waitForTimeout(600);
    const findings = await seriousAxeFindings(h.page, screen.exclude);
    if (process.env.AXE_REPORT) console.log(screen.name, JSON.stringify(findings, null, 1));
    expect(findings).toEqual([]);
    expect(await fieldsNamedOnlyByPlaceholder(h.page)).toEqual([]);
  });
});
