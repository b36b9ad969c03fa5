// The writing tools in a real browser against the fake Service API: every text source of
// both tools, the PDF text extractor with its worker, refused requests, the copy action
// and the proofreading review.
import type { Page } from 'playwright-core';
import { THREE_PAGES, THREE_PAGES_TEXT, makePdf } from '../../ui/writing/testing/samplePdfs';
import { APP_ORIGIN, openApp, type OpenedApp } from './harness';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-1', username: 'Ada', email: 'ada@example.com' };
const NOTES = [
  { Name: 'Essay', Content: 'The first essay.', Created: '2025-01-01T00:00:00Z' },
  { Name: 'Empty', Content: '', Created: '2025-01-02T00:00:00Z' },
  { Name: 'Essay', Content: 'The second essay.', Created: '2025-01-03T00:00:00Z' },
];

const TOOLS = {
  Rephra: { path: '/api/quick_rewrite_jr', submit: { paste: 'Submit Text', upload: 'Submit File', select: 'Submit Selection' } },
  Lintra: { path: '/api/quick_proof', submit: { paste: 'Proofread Text', upload: 'Proofread File', select: 'Proofread Selection' } },
} as const;
type ToolName = keyof typeof TOOLS;

let h: OpenedApp | undefined;
let alerts: string[];
let consoleLines: string[];

afterEach(async () => {
  await h?.close();
  h = undefined;
});

async function openTool(tool: ToolName, width = 850): Promise<Page> {
  h = await openApp({ path: '/', width, height: 850, storage: SIGNED_IN });
  h.service.handle('GET', '/api/tarvel/webapp/get_notes', () => ({ json: { Notes: NOTES } }));
  alerts = [];
  consoleLines = [];
  h.page.on('dialog', (dialog) => {
    alerts.push(dialog.message());
    void dialog.accept();
  });
  h.page.on('console', (message) => consoleLines.push(message.text()));
  await h.page.getByRole('button', { name: `${tool} ${tool === 'Rephra' ? 'Content Reconstruction' : 'Style & Grammar'}`, exact: true }).click();
  await h.page.getByRole('heading', { name: tool, level: 1 }).waitFor();
  return h.page;
}

const button = (page: Page, name: string) => page.getByRole('button', { name, exact: true });

async function choosePdf(page: Page, name: string, bytes: Uint8Array) {
  await button(page, 'Upload File').click();
  await page.getByTestId('file-picker').setInputFiles({ name, mimeType: 'application/pdf', buffer: Buffer.from(bytes) });
  await page.getByText(name).waitFor();
}

/** Obtains the text from one source and returns the request the tool sent with it. */
const SOURCES = {
  async paste(page: Page, tool: ToolName) {
    await button(page, 'Paste Text').click();
    await page.getByLabel('Paste your text content').fill('  Pasted text, with blanks around.  ');
    await button(page, TOOLS[tool].submit.paste).click();
    return '  Pasted text, with blanks around.  ';
  },
  async pdf(page: Page, tool: ToolName) {
    await choosePdf(page, 'three pages.pdf', await makePdf(THREE_PAGES));
    await button(page, TOOLS[tool].submit.upload).click();
    return THREE_PAGES_TEXT;
  },
  async txt(page: Page, tool: ToolName) {
    await button(page, 'Upload File').click();
    await page.getByTestId('file-picker').setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('Zeile eins, grüße\nline two\n') });
    await button(page, TOOLS[tool].submit.upload).click();
    return 'Zeile eins, grüße\nline two\n';
  },
  async document(page: Page, tool: ToolName) {
    await button(page, 'Select Document').click();
    await page.getByRole('button', { name: /^Essay/ }).last().click();
    expect(await page.locator('[aria-pressed="true"]').count()).toBe(2);
    await button(page, TOOLS[tool].submit.select).click();
    return 'The first essay.';
  },
};

describe.each(Object.keys(TOOLS) as ToolName[])('%s', (tool) => {
  test.each(Object.keys(SOURCES) as (keyof typeof SOURCES)[])('sends the text of the %s source', async (source) => {
    const page = await openTool(tool);
    const expected = await SOURCES[source](page, tool);
    const sent = await h!.service.waitForRequest('POST', TOOLS[tool].path);
    expect(sent.json()).toEqual({ essay: expected });
    expect(sent.headers['content-type']).toBe('application/json');
    expect(sent.headers.fw).toBe('yes');
    expect(sent.headers['account-id']).toBe('acc-1');
    await button(page, 'Done').waitFor();
    expect(alerts).toEqual([]);
    expect(h!.pageErrors).toEqual([]);
  });

  test('keeps the inputs after a refused request', async () => {
    const page = await openTool(tool);
    h!.service.handle('POST', TOOLS[tool].path, () => ({ status: 500, json: {} }));
    await SOURCES.paste(page, tool);
    await expect.poll(() => alerts).toEqual([
      tool === 'Rephra' ? 'Something went wrong rewriting.' : 'Something went wrong proofreading. Try again.',
    ]);
    expect(await page.getByLabel('Paste your text content').inputValue()).toBe('  Pasted text, with blanks around.  ');
    expect(await button(page, TOOLS[tool].submit.paste).isEnabled()).toBe(true);
  });

  test('sends nothing for a file that is not a readable PDF', async () => {
    const page = await openTool(tool);
    await choosePdf(page, 'broken.pdf', new TextEncoder().encode('%PDF-1.7 then nothing useful'));
    await button(page, TOOLS[tool].submit.upload).click();
    await expect.poll(() => alerts).toEqual(['Could not read the file.']);
    expect(consoleLines.some((line) => line.startsWith('Error reading file'))).toBe(true);
    expect(h!.service.requestsTo('POST', TOOLS[tool].path)).toHaveLength(0);
    await page.getByText('broken.pdf').waitFor();
  });
});

describe('PDF text extractor', () => {
  test('is fetched on first use and parses in a worker served as JavaScript', async () => {
    const page = await openTool('Rephra');
    const scripts: { url: string; type: string }[] = [];
    page.on('response', (response) => scripts.push({ url: response.url(), type: response.headers()['content-type'] ?? '' }));
    const workers: string[] = [];
    page.on('worker', (worker) => workers.push(worker.url()));

    await choosePdf(page, 'three pages.pdf', await makePdf(THREE_PAGES));
    await page.waitForTimeout(300);
    expect(scripts.filter((script) => script.url.includes('pdf'))).toEqual([]);

    await button(page, 'Submit File').click();
    await h!.service.waitForRequest('POST', '/api/quick_rewrite_jr');
    const worker = scripts.find((script) => /pdf\.worker[^/]*\.m?js$/.test(script.url));
    expect(worker?.url.startsWith(`${APP_ORIGIN}/assets/`)).toBe(true);
    expect(worker?.type).toMatch(/^text\/javascript/);
    expect(workers).toContain(worker?.url);
  });
});

describe('Rephra result', () => {
  async function rewritePasted(page: Page) {
    h!.service.handle('POST', '/api/quick_rewrite_jr', () => ({ json: { EntireNewEssay: '# Better\n\nThe **rewritten** text.\n\n| a | b |\n|---|---|\n| 1 | 2 |' } }));
    await SOURCES.paste(page, 'Rephra');
    await page.getByRole('heading', { name: 'Better' }).waitFor();
  }

  test('renders the Markdown and copies it to the system clipboard', async () => {
    const page = await openTool('Rephra');
    await h!.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: APP_ORIGIN });
    await rewritePasted(page);
    expect(await page.locator('[data-testid="rewrite-result"] table td').allTextContents()).toEqual(['1', '2']);
    await button(page, 'Copy Text').click();
    await button(page, 'Copied').waitFor();
    expect(await button(page, 'Copied').isDisabled()).toBe(true);
    expect(await page.evaluate(() => navigator.clipboard.readText())).toContain('The **rewritten** text.');
    expect(consoleLines).toContain('Copied to clipboard');

    await button(page, 'Done').click();
    await button(page, 'Paste Text').click();
    expect(await page.getByLabel('Paste your text content').inputValue()).toBe('  Pasted text, with blanks around.  ');
  });

  test('copies through the hidden text area when the clipboard refuses', async () => {
    const page = await openTool('Rephra');
    await h!.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: APP_ORIGIN });
    await rewritePasted(page);
    await page.evaluate(async () => {
      // Something else on the clipboard first, so only a working fallback can put the result there.
      await navigator.clipboard.writeText('before');
      navigator.clipboard.writeText = () => Promise.reject(new DOMException('Write permission denied.', 'NotAllowedError'));
    });
    await button(page, 'Copy Text').click();
    await button(page, 'Copied').waitFor();
    expect(consoleLines).toContain('Copied to clipboard (fallback)');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toContain('The **rewritten** text.');
    expect(await page.locator('textarea').count()).toBe(0);
  });
});

describe('Lintra review', () => {
  async function review(page: Page, answer: unknown) {
    h!.service.handle('POST', '/api/quick_proof', () => ({ json: answer }));
    await SOURCES.paste(page, 'Lintra');
  }
  const cardNumbers = (page: Page) => page.getByTestId('card-number').allTextContents();

  test('numbers the cards by position and shows scores only where there is one', async () => {
    const page = await openTool('Lintra');
    const names = Array.from({ length: 11 }, (_, i) => `Category ${i + 1}`);
    const members = Object.fromEntries(names.map((name, i) => [name, { Grade: i === 2 ? 0 : i === 3 ? '' : `${i}/10`, ExplanationOfGrade: `About **${name}**` }]));
    delete members['Category 1'];
    await review(page, { ordered_keys: names, ...members });
    await button(page, 'Done').waitFor();
    expect(await cardNumbers(page)).toEqual(['02', '03', '04', '05', '06', '07', '08', '09', '10', '11']);
    expect(await page.getByTestId('score').allTextContents()).toEqual(['Score1/10', 'Score4/10', 'Score5/10', 'Score6/10', 'Score7/10', 'Score8/10', 'Score9/10', 'Score10/10']);
    await page.getByText('Review the proofread analysis.').waitFor();
  });

  test('shows only "Done" for an empty list and refuses a list that is a text', async () => {
    const page = await openTool('Lintra');
    await review(page, { ordered_keys: [] });
    await button(page, 'Done').click();
    expect(await page.getByTestId('review-card').count()).toBe(0);

    await review(page, { ordered_keys: 'Grammar', Grammar: { Grade: 'A', ExplanationOfGrade: 'x' } });
    await expect.poll(() => alerts).toEqual(['Something went wrong proofreading. Try again.']);
    expect(await page.getByLabel('Paste your text content').inputValue()).toBe('  Pasted text, with blanks around.  ');
  });
});

describe('layouts', () => {
  test.each([
    [600, 'stacked'],
    [850, 'side by side'],
  ])('at %i px the source buttons stand %s', async (width, arrangement) => {
    const page = await openTool('Lintra', width);
    const boxes = await Promise.all(['Paste Text', 'Upload File', 'Select Document'].map((name) => button(page, name).boundingBox()));
    const tops = boxes.map((box) => Math.round(box!.y));
    if (arrangement === 'stacked') expect(tops[0] < tops[1] && tops[1] < tops[2]).toBe(true);
    else expect(new Set(tops).size).toBe(1);
  });
});
