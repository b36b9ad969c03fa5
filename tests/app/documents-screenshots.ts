// Pictures of the Notara tab in the real window, for docs/screenshots/documents-*.png.
//
//   ZANDEL_APP_BINARY=build-test/shell/zandel npx jiti tests/app/documents-screenshots.ts
//
// Same needs as screenshots.ts: a test build whose pages point at the fake service on
// 127.0.0.1:47810, Xvfb, WebKitWebDriver and ImageMagick's `convert`. Not part of the test run.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { appOrigin, settle, waitFor, waitForText, type FakeServiceRun } from './harness';
import type { Session } from './webdriver';
import { byText, runScreenshots, shoot } from './screenshotKit';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-ada-7', username: 'Ada', email: 'ada@example.com' };
const NOTES = [
  {
    Name: 'Q3 Roadmap',
    Content:
      '# Q3 Roadmap\n\nThe quarter focuses on **speed** and a calmer editor. Every item below has an owner and a date.\n\n## Milestones\n\n| Item | Owner | Due |\n|---|---|---|\n| Faster sync | Ada | Jul 14 |\n| Offline drafts | Ben | Aug 2 |\n| Share pages | Cleo | Sep 20 |\n\n## Notes\n\nUse `notara sync --all` to check a library, or run:\n\n```bash\nnpm run bench\n```\n',
    Created: '2026-07-01T09:00:00.000Z',
  },
  { Name: 'Groceries', Content: '# Groceries\n\n- milk\n- bread', Created: '2026-11-05T10:15:00.000Z' },
  { Name: 'Reading list', Content: '# Reading list', Created: '2026-10-20T08:00:00.000Z' },
  { Name: 'Meeting notes with a long name', Content: 'Notes', Created: '2026-12-01T16:30:00.000Z' },
  { Name: 'Trip plan', Content: '## Day one', Created: '2026-09-12T07:45:00.000Z' },
];
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
/** Waits until a page script returns true (WebDriver hands back null for undefined). */
async function until(app: Session, script: string, what: string, timeoutMs?: number): Promise<void> {
  await waitFor(async () => ((await app.execute<boolean | null>(script)) === true ? true : undefined), what, timeoutMs);
}

async function size(app: Session, width: number): Promise<void> {
  await app.setWindowRect({ width, height: 850 });
  await waitFor(async () => ((await app.execute<number>('return window.innerWidth')) === width ? true : undefined), `width ${width}`);
}

async function openNotara(app: Session): Promise<void> {
  await app.navigate(`${appOrigin}/404`);
  await settle(app);
  await app.execute(`localStorage.clear(); for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);`, SIGNED_IN);
  await app.navigate(`${appOrigin}/`);
  await settle(app);
  await waitForText(app, 'Welcome back, Ada');
  await app.click('button[aria-label="Notara"]');
  await waitForText(app, 'Q3 Roadmap');
}

async function screens(app: Session, fake: FakeServiceRun, root: string): Promise<void> {
  fake.service.handle('GET', '/api/tarvel/webapp/get_notes', () => ({ json: { Notes: NOTES } }));
  fake.service.handle('POST', '/api/generate_paragraph_completions', () => ({
    json: { PossibleCompletions: ['Every milestone ships behind a flag first.', 'Owners report progress each Friday in the team notes.', 'Dates move only with a written reason.'] },
  }));
  await openNotara(app);
  // The first entry into the tab also loads the view's code and fonts.
  await new Promise((r) => setTimeout(r, 1000));
  await shoot(app, 'documents-list', 500);
  await size(app, 600);
  await shoot(app, 'documents-list-narrow', 500);
  await size(app, 850);

  await app.click('div[role="button"][aria-label="Q3 Roadmap"]');
  await waitForText(app, 'Milestones');
  await shoot(app, 'documents-reading', 500);

  await app.click(byText('Edit Document'), 'xpath');
  await app.execute(`const a = document.querySelector('textarea'); a.focus(); const p = a.value.indexOf('## Milestones') - 1; a.setSelectionRange(p, p);`);
  await app.type('textarea[aria-label="Document text"]', '\nWe review the plan every month.');
  await until(app, `return document.querySelector('[aria-label="Writing suggestions"]') !== null`, 'the suggestion bar', 8000);
  await shoot(app, 'documents-editing', 500);
  await app.click(byText('Paragraph Completions'), 'xpath');
  await waitForText(app, 'Click a suggestion to insert it.');
  await shoot(app, 'documents-suggestions', 500);
  await app.click('aside button[aria-label="Close"]');
  await size(app, 600);
  await shoot(app, 'documents-editing-narrow', 500);
  await size(app, 850);

  await app.click(byText('Share'), 'xpath');
  await waitForText(app, 'This link works on this computer while the local service runs.');
  await shoot(app, 'documents-share', 500);
  await app.click('div[role="dialog"] button[aria-label="Close"]');
  await app.click(byText('Cancel'), 'xpath');
  await app.click(byText('← Back'), 'xpath');

  await app.click('button[aria-label="New document"]');
  await shoot(app, 'documents-menu', 500);
  await app.click(byText('Upload Image'), 'xpath');
  await waitForText(app, 'Drag image here');
  const picture = join(root, 'whiteboard.png');
  writeFileSync(picture, Buffer.concat([PNG, Buffer.alloc(1_572_864 - PNG.length)]));
  await app.type('input[type="file"]', picture);
  await waitForText(app, '1.50 MB');
  await shoot(app, 'documents-import', 500);
}

await runScreenshots((app, fake, desktop) => screens(app, fake, desktop.root));
