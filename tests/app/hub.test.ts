// The Vizora hub inside the real app (WebKitGTK): the calculator's evaluator loaded by the
// first evaluation, a picture taken with WebKit's mock camera and analysed with a streamed
// answer, a product picture chosen through the file input, and a quiz played to its score.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { openDashboardSignedIn, waitFor, waitForText } from './harness';
import { appSuite } from './suite';
import type { Session } from './webdriver';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-hub', username: 'Ada', email: 'ada@example.com' };
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
/** Set SCREENSHOT_DIR to keep pictures of the real window. */
const SCREENSHOT_DIR = process.env.SCREENSHOT_DIR;
const button = (text: string) => `//button[contains(normalize-space(), "${text}")]`;

/** Width and height of a JPEG, from its frame header. */
function jpegSize(bytes: Buffer): { width: number; height: number } {
  let at = 2;
  while (at < bytes.length) {
    const marker = bytes[at + 1]!;
    if (marker >= 0xc0 && marker <= 0xc2) return { height: bytes.readUInt16BE(at + 5), width: bytes.readUInt16BE(at + 7) };
    at += 2 + bytes.readUInt16BE(at + 2);
  }
  throw new Error('no frame header');
}

const evaluatorScripts = (app: Session) =>
  app.execute<string[]>(`return performance.getEntriesByType('resource').map((e) => e.name).filter((name) => /mathEvaluator/.test(name))`);

async function keepScreenshot(app: Session, name: string): Promise<void> {
  if (!SCREENSHOT_DIR) return;
  // The window paints a moment after the page changed.
  await new Promise((r) => setTimeout(r, 1500));
  writeFileSync(join(SCREENSHOT_DIR, `hub-webkit-${name}.png`), await app.screenshot());
}

async function openHub(app: Session): Promise<void> {
  await openDashboardSignedIn(app, SIGNED_IN);
  await app.click('button[aria-label^="Vizora "]');
  await waitForText(app, 'Investing?');
}

async function backHome(app: Session, label: string): Promise<void> {
  await app.click(button(label), 'xpath');
  await waitForText(app, 'Investing?');
}

describe('Vizora in the real app', () => {
  const suite = appSuite({ fakeService: true });

  let app: Session;
  beforeAll(async () => {
    app = await suite.launch();
  });

  it('loads the evaluator with the first evaluation', async () => {
    await openHub(app);

    // Calculator: nothing of the evaluator until the first keystroke.
    expect(await evaluatorScripts(app)).toEqual([]);
    await app.type('input[aria-label="Calculator"]', '3,5*2');
    await waitFor(
      () => app.execute<boolean>(`return document.querySelector('[data-testid="calculator-result"]').textContent === '= 7' || undefined`),
      'the result line',
    );
    // WebKit files a resource's timing entry a moment after the script ran, so wait for it.
    const loaded = await waitFor(() => evaluatorScripts(app).then((names) => (names.length > 0 ? names : undefined)), 'the evaluator entry');
    expect(loaded).toHaveLength(1);
    await keepScreenshot(app, 'home');
  });

  it('takes a picture with the mock camera at its frame size and shows the streamed answer', async () => {
    const { service } = suite;
    await openHub(app);
    service.handle('POST', '/api/vizora/camera/calculate', () => ({
      headers: { 'Content-Type': 'text/plain; charset=utf-8' },
      chunks: ['## Result\n\nThe area is \\(', '\\pi r^2\\), about ', '3.14 for r = 1.'],
      delayMs: 300,
    }));
    await app.click(button('Snap a Pic'), 'xpath');
    const frame = await waitFor(
      () => app.execute<{ width: number; height: number } | null>(
        `const v = document.querySelector('video'); return v && v.videoWidth ? { width: v.videoWidth, height: v.videoHeight } : null`,
      ).then((size) => size ?? undefined),
      'the live camera',
    );
    await app.click('button[aria-label="Take picture"]');
    await waitForText(app, 'Is this image good?');
    await keepScreenshot(app, 'snap-still');
    await app.click(button('ANALYZE'), 'xpath');
    const sent = await service.waitForRequest('POST', '/api/vizora/camera/calculate');
    expect(sent.headers).toMatchObject({ fw: 'yes', 'account-id': 'acc-hub' });
    const still = (await sent.formData()).get('file') as File;
    expect(still.type).toBe('image/jpeg');
    expect(jpegSize(Buffer.from(await still.arrayBuffer()))).toEqual(frame);
    await waitForText(app, 'about 3.14 for r = 1.');
    await waitFor(() => app.execute<boolean>(`return document.querySelector('[data-testid="answer-panel"] .katex') !== null || undefined`), 'the formula');
    await keepScreenshot(app, 'snap-answer');
    await backHome(app, 'DONE');
  });

  it('compares a product photo chosen through the file input', async () => {
    const { service, desktop } = suite;
    await openHub(app);
    // The driver hands the picture to the file input, as the chooser would.
    await app.click(button('Compare'), 'xpath');
    await waitForText(app, 'Select Input Method');
    await app.click(button('Upload Picture'), 'xpath');
    const picture = join(desktop.root, 'kettle.png');
    writeFileSync(picture, PNG);
    await app.execute(`document.querySelector('[data-testid="picture-picker"]').hidden = false`);
    await app.type('[data-testid="picture-picker"]', picture);
    await waitForText(app, 'kettle.png');
    await app.click(button('SCAN PRODUCT'), 'xpath');
    await waitForText(app, 'Electric Kettle');
    const upload = (await service.waitForRequest('POST', '/api/vizora/image/compare_product').then((r) => r.formData())).get('file') as File;
    expect([upload.name, upload.type]).toEqual(['kettle.png', 'image/png']);
    expect(Buffer.from(await upload.arrayBuffer())).toEqual(PNG);
    await backHome(app, 'BACK');
  });

  it('plays a quiz to its score', async () => {
    const { service } = suite;
    await openHub(app);
    await app.click(button('Understand'), 'xpath');
    await app.type('input[aria-label="Topic"]', 'Planets\uE007');
    await app.click(button('Beginner'), 'xpath');
    await app.click(button('QUIZ'), 'xpath');
    await waitForText(app, 'QUESTION 1/2');
    expect((await service.waitForRequest('POST', '/api/generate_quiz')).json()).toEqual({ topic: 'Planets', level: 'Beginner' });
    await app.click(`//button[normalize-space()="4"]`, 'xpath');
    await app.click(`//button[normalize-space()="NEXT"]`, 'xpath');
    await waitForText(app, 'QUESTION 2/2');
    await app.click(`//button[normalize-space()="Venus"]`, 'xpath');
    await app.click(`//button[normalize-space()="FINISH"]`, 'xpath');
    await waitForText(app, '1/2 Correct Answers');
    await keepScreenshot(app, 'quiz-score');
  });
});
