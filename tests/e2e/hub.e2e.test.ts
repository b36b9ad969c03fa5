// The Vizora hub in a real browser: calculator, stock list, and each tool's main path
// and failures against the fake Service API, with Chromium's fake camera.
import type { Page } from 'playwright-core';
import { openApp, type OpenedApp } from './harness';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-hub', username: 'Ada', email: 'ada@example.com' };
/** Set SCREENSHOT_DIR to keep pictures of the hub's screens (docs/screenshots/hub-*.png). */
const SCREENSHOT_DIR = process.env.SCREENSHOT_DIR;
/** A 1×1 PNG, served as the AAPL logo. */
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

let h: OpenedApp | undefined;
let alerts: string[];
let scripts: string[];

afterEach(async () => {
  await h?.close();
  h = undefined;
});

async function snapshot(page: Page, name: string) {
  if (SCREENSHOT_DIR) await page.screenshot({ path: `${SCREENSHOT_DIR}/hub-${name}.png` });
}

/** Signs in through storage, opens the Vizora tab and waits for the stock cards. */
async function openHub(options: { width?: number; expectCards?: boolean } = {}): Promise<Page> {
  h = await openApp({ path: '/', width: options.width ?? 850, height: 850, storage: SIGNED_IN });
  const page = h.page;
  alerts = [];
  scripts = [];
  page.on('dialog', (dialog) => {
    alerts.push(dialog.message());
    void dialog.accept();
  });
  page.on('request', (request) => {
    if (request.resourceType() === 'script') scripts.push(new URL(request.url()).pathname);
  });
  // Only AAPL has a logo of its own; every other ticker's image fails and falls back.
  await page.route('https://logos.velmora.com/stocks/**', (route) =>
    route.request().url().endsWith('/AAPL.png') ? route.fulfill({ status: 200, contentType: 'image/png', body: PNG }) : route.fulfill({ status: 404 }),
  );
  await page.getByRole('button', { name: 'Vizora Visual Intelligence', exact: true }).click();
  await page.getByRole('heading', { name: 'VIZORA' }).waitFor();
  if (options.expectCards !== false) await page.getByTestId('stock-card').first().waitFor();
  return page;
}

const evaluatorLoaded = () => scripts.some((path) => /mathEvaluator/.test(path));

describe('hub home', () => {
  test('stock cards from one fw-only request, logos with fallback, and the calculator loaded on first use', async () => {
    const page = await openHub();
    const service = h!.service;
    const requests = service.requestsTo('GET', '/api/vizora/get_stock_info');
    expect(requests).toHaveLength(1);
    // Besides the browser's own headers (and the no-cache pair request interception adds), only fw.
    const sentHeaders = Object.keys(requests[0]!.headers).filter((name) => !/^(host|connection|origin|referer|user-agent|accept.*|sec-.*|pragma|cache-control)$/.test(name));
    expect(sentHeaders).toEqual(['fw']);

    const cards = page.getByTestId('stock-card');
    expect(await cards.allInnerTexts()).toEqual([
      expect.stringMatching(/AAPL\s+\+0\.65%\s+OPEN\s+188\.00\s+HIGH\s+190\.10\s+LOW\s+187\.50\s+Prev: 188\.61\s+Compare/i),
      expect.stringMatching(/TSLA\s+-1\.94%\s+OPEN\s+175\.00\s+HIGH\s+176\.20\s+LOW\s+170\.90\s+Prev: 175\.50\s+Compare/i),
    ]);
    const logo = (ticker: string) => page.getByRole('img', { name: `${ticker} logo` });
    await page.waitForFunction(() => [...document.querySelectorAll('img[alt$=" logo"]')].every((img) => (img as HTMLImageElement).complete));
    expect(await logo('AAPL').getAttribute('src')).toBe('https://logos.velmora.com/stocks/AAPL.png');
    await page.waitForFunction(() => document.querySelector<HTMLImageElement>('img[alt="TSLA logo"]')?.src.endsWith('/media/stock-fallback.svg'));
    expect(await logo('TSLA').evaluate((img: HTMLImageElement) => img.naturalWidth > 0)).toBe(true);

    // The evaluator is fetched by the first evaluation, not by opening the hub.
    expect(evaluatorLoaded()).toBe(false);
    await snapshot(page, 'home-wide');
    const calculator = page.getByLabel('Calculator');
    await calculator.fill('(2+3');
    await page.getByText('= 5', { exact: true }).waitFor();
    expect(evaluatorLoaded()).toBe(true);
    for (const [input, shown] of [
      ['3,5*2', '= 7'],
      ['0.1+0.2', '= 0.30000000000000004'],
      ['10^21', '= 1e+21'],
      ['log(8, 2)', '= 3'],
    ]) {
      await calculator.fill(input!);
      await page.getByText(shown!, { exact: true }).waitFor();
    }
    for (const input of ['12+', '1/0', '2)', '5*cos', '   ']) {
      await calculator.fill(input);
      await page.waitForFunction(() => document.querySelector('[data-testid="calculator-result"]')?.textContent === '');
    }
    await calculator.fill('6*7');
    await page.getByText('= 42', { exact: true }).waitFor();
    await snapshot(page, 'calculator');

    // A visit to a tool keeps the calculator and the list, and fetches nothing again.
    await page.getByRole('button', { name: /Understand/ }).click();
    await page.getByRole('button', { name: 'BACK' }).click();
    await page.getByText('= 42', { exact: true }).waitFor();
    expect(await calculator.inputValue()).toBe('6*7');
    expect(await cards.count()).toBe(2);
    expect(service.requestsTo('GET', '/api/vizora/get_stock_info')).toHaveLength(1);
    expect(alerts).toEqual([]);

    await page.setViewportSize({ width: 600, height: 850 });
    await page.getByRole('heading', { name: 'Investing?' }).scrollIntoViewIfNeeded();
    await snapshot(page, 'home-narrow');
  });

  test('a failed stock list shows one message; the hub still works', async () => {
    h = await openApp({ path: '/', storage: SIGNED_IN });
    h.service.handle('GET', '/api/vizora/get_stock_info', () => ({ status: 500, json: {} }));
    alerts = [];
    h.page.on('dialog', (dialog) => {
      alerts.push(dialog.message());
      void dialog.accept();
    });
    await h.page.getByRole('button', { name: 'Vizora Visual Intelligence', exact: true }).click();
    await h.page.getByRole('heading', { name: 'Investing?' }).waitFor();
    await h.page.waitForFunction(() => true);
    await expect.poll(() => alerts).toEqual(['Error: There was an error loading stock information.']);
    expect(await h.page.getByTestId('stock-card').count()).toBe(0);
    await h.page.getByRole('button', { name: 'Back to Dashboard' }).click();
    await h.page.getByRole('heading', { name: 'Welcome back, Ada' }).waitFor();
  });
});

/** Width and height of a baseline or progressive JPEG, from its frame header. */
function jpegSize(bytes: Buffer): { width: number; height: number } {
  let at = 2;
  while (at < bytes.length) {
    const marker = bytes[at + 1]!;
    const length = bytes.readUInt16BE(at + 2);
    if (marker >= 0xc0 && marker <= 0xc2) return { height: bytes.readUInt16BE(at + 5), width: bytes.readUInt16BE(at + 7) };
    at += 2 + length;
  }
  throw new Error('no frame header');
}

describe('snapshot analysis', () => {
  test('takes a still at the camera frame size, uploads it and streams the answer', async () => {
    const page = await openHub();
    const service = h!.service;
    const answer = Buffer.from('# Résumé\n\nThe area is \\(\\pi r^2\\), so\n\n\\[ A = 4\\pi \\]\n\n- first\n- second');
    const cut = answer.indexOf('é') + 1; // inside the two bytes of "é"
    service.handle('POST', '/api/vizora/camera/calculate', () => ({
      headers: { 'Content-Type': 'text/plain; charset=utf-8' },
      chunks: [answer.subarray(0, cut), answer.subarray(cut, 40), answer.subarray(40)],
      delayMs: 700,
    }));
    await page.getByRole('button', { name: /Snap a Pic/ }).click();
    const shutter = page.getByRole('button', { name: 'Take picture' });
    await page.waitForFunction(() => (document.querySelector('video') as HTMLVideoElement | null)?.videoWidth);
    const frame = await page.locator('video').evaluate((video: HTMLVideoElement) => ({
      width: video.videoWidth,
      height: video.videoHeight,
      shown: video.getBoundingClientRect().width,
      mirrored: getComputedStyle(video).transform,
    }));
    expect(frame.mirrored).toMatch(/^matrix\(-1, 0, 0, 1,|^none$/);
    await snapshot(page, 'snap-camera');
    await shutter.click();
    await page.getByRole('heading', { name: 'Is this image good?' }).waitFor();
    expect(await page.evaluate(() => document.querySelector('video') === null)).toBe(true);
    await snapshot(page, 'snap-still');

    await page.getByRole('button', { name: /RETAKE/ }).click();
    await page.waitForFunction(() => (document.querySelector('video') as HTMLVideoElement | null)?.videoWidth);
    await shutter.click();
    await page.getByRole('button', { name: /ANALYZE/ }).click();

    const sent = await service.waitForRequest('POST', '/api/vizora/camera/calculate');
    expect(sent.headers['account-id']).toBe('acc-hub');
    expect(sent.headers.fw).toBe('yes');
    expect(sent.headers['content-type']).toMatch(/^multipart\/form-data; boundary=/);
    const form = await sent.formData();
    expect([...form.keys()]).toEqual(['file']);
    const file = form.get('file') as File;
    expect(file.type).toBe('image/jpeg');
    const size = jpegSize(Buffer.from(await file.arrayBuffer()));
    expect(size).toEqual({ width: frame.width, height: frame.height });
    expect(size.width).not.toBe(Math.round(frame.shown));

    // While the answer streams, there is no DONE.
    await page.getByRole('heading', { name: 'Résumé' }).waitFor();
    expect(await page.getByRole('button', { name: 'DONE' }).count()).toBe(0);
    await snapshot(page, 'snap-streaming');
    await page.getByRole('button', { name: 'DONE' }).waitFor();
    const panel = page.getByTestId('answer-panel');
    expect(await panel.locator('.katex').count()).toBe(2);
    expect(await panel.locator('.katex-display').count()).toBe(0);
    expect(await panel.locator('li').count()).toBe(2);
    await snapshot(page, 'snap-answer');
    await page.getByRole('button', { name: 'DONE' }).click();
    await page.getByRole('heading', { name: 'Investing?' }).waitFor();
  });

  test('a connection lost mid-answer keeps what arrived and adds the error line', async () => {
    const page = await openHub();
    h!.service.handle('POST', '/api/vizora/camera/calculate', () => ({ chunks: ['Part of the answer.'], destroyAfter: true }));
    await page.getByRole('button', { name: /Snap a Pic/ }).click();
    await page.waitForFunction(() => (document.querySelector('video') as HTMLVideoElement | null)?.videoWidth);
    await page.getByRole('button', { name: 'Take picture' }).click();
    await page.getByRole('button', { name: /ANALYZE/ }).click();
    await page.getByRole('button', { name: 'DONE' }).waitFor();
    expect(await page.getByTestId('answer-panel').innerText()).toMatch(/^Part of the answer\.\s+Error: Failed to analyze image\.$/);
    expect(h!.consoleErrors.some((line) => line.startsWith('Error analyzing image:'))).toBe(true);
    await snapshot(page, 'snap-error');
  });

  test('a refused camera shows the camera-failed screen with a working close button', async () => {
    const page = await openHub();
    // The fake camera's access is granted browser-wide, so the refusal is made in the page:
    // getUserMedia rejects as it does when the user or the shell denies the camera.
    await page.evaluate(() => {
      navigator.mediaDevices.getUserMedia = () => Promise.reject(new DOMException('Permission denied', 'NotAllowedError'));
    });
    await page.getByRole('button', { name: /Snap a Pic/ }).click();
    await page.getByText('There seems to be an issue attempting to access the camera on your device. Ensure access is allowed.').waitFor();
    expect(h!.consoleErrors.some((line) => line.startsWith('Error accessing camera:'))).toBe(true);
    await snapshot(page, 'snap-camera-failed');
    await page.getByRole('button', { name: 'Close' }).click();
    await page.getByRole('heading', { name: 'Investing?' }).waitFor();
  });
});

describe('product comparison', () => {
  test('a picture chosen through the file picker, its result and VIEW DEAL in the system browser', async () => {
    const page = await openHub();
    await page.getByRole('button', { name: /Compare Analyze prices/ }).click();
    await snapshot(page, 'compare-menu');
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: /Upload Picture/ }).click();
    await (await chooser).setFiles({ name: 'kettle.png', mimeType: 'image/png', buffer: PNG });
    await page.getByText('kettle.png').waitFor();
    expect(await page.getByRole('img', { name: 'Chosen product' }).getAttribute('src')).toMatch(/^blob:/);
    await snapshot(page, 'compare-preview');
    await page.getByRole('button', { name: /SCAN PRODUCT/ }).click();
    await page.getByRole('heading', { name: 'Results' }).waitFor();

    const sent = h!.service.requestsTo('POST', '/api/vizora/image/compare_product')[0]!;
    expect([sent.headers.fw, sent.headers['account-id']]).toEqual(['yes', 'acc-hub']);
    const file = (await sent.formData()).get('file') as File;
    expect([file.name, file.type, file.size]).toEqual(['kettle.png', 'image/png', PNG.length]);
    expect(await page.getByTestId('detected-product').innerText()).toBe('Electric Kettle');
    await page.getByText('$39.99').waitFor();
    await snapshot(page, 'compare-results');

    await page.getByRole('link', { name: /VIEW DEAL/ }).click();
    const opened = await h!.host.waitForCall('plugin:shell|open');
    expect(opened.args).toEqual({ path: 'https://shop.example.com/kettle' });
    expect(h!.context.pages()).toHaveLength(1);

    // After CLOSE the same file picked again counts as a new choice.
    await page.getByRole('button', { name: 'CLOSE' }).click();
    const again = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: /Upload Picture/ }).click();
    await (await again).setFiles({ name: 'kettle.png', mimeType: 'image/png', buffer: PNG });
    await page.getByText('kettle.png').waitFor();
  });

  test('a product name goes out as JSON text; failures leave the user where they were', async () => {
    const page = await openHub();
    await page.getByRole('button', { name: /Compare Analyze prices/ }).click();
    await page.getByRole('button', { name: /Product Name/ }).click();
    await page.getByPlaceholder('e.g. Sony WH-1000XM5').fill('Kettle 2000');
    await snapshot(page, 'compare-name');
    h!.service.handle('POST', '/api/vizora/name/compare_product', () => ({ status: 500, text: 'down' }));
    await page.getByRole('button', { name: /ANALYZE DETAILS/ }).click();
    await expect.poll(() => alerts).toEqual(['Failed to compare. Try again.']);
    expect(await page.getByPlaceholder('e.g. Sony WH-1000XM5').inputValue()).toBe('Kettle 2000');

    h!.service.handle('POST', '/api/vizora/name/compare_product', () => ({ json: { Alternatives: [] } }));
    await page.getByRole('button', { name: /ANALYZE DETAILS/ }).click();
    await page.getByText('No alternatives found.').waitFor();
    const sent = h!.service.requestsTo('POST', '/api/vizora/name/compare_product');
    expect(sent).toHaveLength(2);
    expect(sent[1]!.headers['content-type']).toBe('text/plain;charset=UTF-8');
    expect(sent[1]!.json()).toEqual({ name: 'Kettle 2000' });
    expect(await page.getByText('PRODUCT', { exact: true }).count()).toBe(1);
  });
});

describe('stock comparison', () => {
  test('compares a listed stock with a typed ticker, on a wide and a narrow window', async () => {
    const page = await openHub();
    await page.getByTestId('stock-card').nth(1).getByRole('button', { name: 'Compare' }).click();
    const field = page.getByLabel('Ticker to compare');
    await field.pressSequentially('aaplxyz');
    expect(await field.inputValue()).toBe('AAPLX');
    await field.fill('');
    await field.pressSequentially('aapl');
    await snapshot(page, 'stock-input');
    h!.service.handle('POST', '/api/vizora/compare_stocks', (request) => {
      const body = request.json<{ stock_to_compare: string; interested_stock: string }>();
      return {
        json: {
          [`$${body.stock_to_compare}_COMPARISON`]: { Pros: ['Fast growth'], Cons: ['Volatile'] },
          [`$${body.interested_stock}_COMPARISON`]: { Pros: ['Strong cash flow'], Cons: ['High valuation'] },
          RecommendedShortTerm: 'AAPL',
          ReasonForShortTermRecommendation: 'Steadier in the short run.',
          RecommendedLongTerm: 'TSLA',
          ReasonForLongTermRecommendation: 'More room to grow.',
        },
      };
    });
    await page.getByRole('button', { name: /INITIATE ANALYSIS/ }).click();
    await page.getByText('Short Term Outlook').waitFor();
    const sent = h!.service.requestsTo('POST', '/api/vizora/compare_stocks')[0]!;
    expect(sent.headers['content-type']).toBe('text/plain;charset=UTF-8');
    expect(sent.headers['account-id']).toBe('acc-hub');
    expect(sent.json()).toEqual({ stock_to_compare: 'TSLA', interested_stock: 'AAPL' });
    expect(await page.getByTestId('column-TSLA').innerText()).toMatch(/Fast growth[\s\S]*Volatile/);
    expect(await page.getByTestId('column-AAPL').innerText()).toMatch(/Strong cash flow[\s\S]*High valuation/);
    await page.getByText(/^The information presented is for informational/).waitFor();
    await snapshot(page, 'stock-analysis');

    await page.setViewportSize({ width: 600, height: 850 });
    await page.getByRole('button', { name: 'AAPL', exact: true }).waitFor();
    expect(await page.getByTestId('column-AAPL').count()).toBe(0);
    await page.getByRole('button', { name: 'AAPL', exact: true }).click();
    await page.getByTestId('column-AAPL').waitFor();
    expect(await page.getByTestId('column-TSLA').count()).toBe(0);
    await snapshot(page, 'stock-analysis-narrow');
  });

  test('a refused comparison waits 2 seconds before "Something went wrong."; a lost one says "Error fetching data."', async () => {
    const page = await openHub();
    await page.getByTestId('stock-card').first().getByRole('button', { name: 'Compare' }).click();
    h!.service.handle('POST', '/api/vizora/compare_stocks', () => ({ status: 503, json: {} }));
    await page.getByLabel('Ticker to compare').fill('msft');
    const started = Date.now();
    await page.getByRole('button', { name: /INITIATE ANALYSIS/ }).click();
    await page.getByText('Processing Data').waitFor();
    await snapshot(page, 'stock-loading');
    await page.getByRole('heading', { name: 'Something went wrong.' }).waitFor();
    expect(Date.now() - started).toBeGreaterThanOrEqual(2000);
    await page.getByText('Try again.').waitFor();

    await page.getByRole('button', { name: 'Start New Comparison' }).click();
    h!.service.handle('POST', '/api/vizora/compare_stocks', () => ({ destroy: true }));
    await page.getByLabel('Ticker to compare').fill('msft');
    await page.getByRole('button', { name: /INITIATE ANALYSIS/ }).click();
    await page.getByText('Error fetching data.').waitFor();
    expect(await page.getByText(/^This analysis is general in nature/).count()).toBe(0);
    await snapshot(page, 'stock-error');
  });
});

describe('study sets', () => {
  const QUIZ = '{"Quiz":{"questions":{"Who wrote 1984?":{"answers":["Orwell","Huxley"],"right_answer":"Orwell"},"1984":{"answers":["A year","A novel"],"right_answer":"A novel"}}}}';

  test('a quiz in the service order, played to its score, and RESTART', async () => {
    const page = await openHub();
    h!.service.handle('POST', '/api/generate_quiz', () => ({ text: QUIZ, headers: { 'Content-Type': 'application/json' } }));
    await page.getByRole('button', { name: /Understand/ }).click();
    await page.getByLabel('Topic').fill('Orwell ');
    await snapshot(page, 'study-topic');
    await page.getByLabel('Topic').press('Enter');
    await snapshot(page, 'study-level');
    await page.getByRole('button', { name: 'Intermediate' }).click();
    await snapshot(page, 'study-mode');
    await page.getByRole('button', { name: 'QUIZ' }).click();
    await page.getByText('QUESTION 1/2').waitFor();
    const sent = h!.service.requestsTo('POST', '/api/generate_quiz')[0]!;
    expect(sent.headers['content-type']).toBe('text/plain;charset=UTF-8');
    expect(sent.json()).toEqual({ topic: 'Orwell ', level: 'Intermediate' });

    expect(await page.getByRole('heading', { name: 'Who wrote 1984?' }).count()).toBe(1);
    await page.getByRole('button', { name: 'Orwell' }).click();
    await snapshot(page, 'study-question');
    await page.getByRole('button', { name: 'NEXT' }).click();
    await page.getByRole('heading', { name: '1984', exact: true }).waitFor();
    await page.getByRole('button', { name: 'A year' }).click();
    await page.getByRole('button', { name: 'FINISH' }).click();
    await page.getByText('1/2 Correct Answers').waitFor();
    await snapshot(page, 'study-score');
    await page.getByRole('button', { name: 'RESTART' }).click();
    await page.getByText('QUESTION 1/2').waitFor();
  });

  test('flashcards turn and step; a failed generation returns to the modes silently', async () => {
    const page = await openHub({ width: 600 });
    await page.getByRole('button', { name: /Understand/ }).click();
    await page.getByLabel('Topic').fill('Cells');
    await page.getByRole('button', { name: 'NEXT STEP >' }).click();
    await page.getByRole('button', { name: 'Beginner' }).click();
    h!.service.handle('POST', '/api/generate_quiz', () => ({ status: 500, json: {} }));
    await page.getByRole('button', { name: 'QUIZ' }).click();
    await page.getByRole('heading', { name: 'Choose your path' }).waitFor();
    expect(alerts).toEqual([]);

    await page.getByRole('button', { name: 'FLASHCARDS' }).click();
    await page.getByText('CARD 1/2').waitFor();
    await snapshot(page, 'study-card-term');
    await page.getByRole('button', { name: 'Show definition' }).click();
    await page.waitForTimeout(600); // the half turn
    await snapshot(page, 'study-card-definition');
    const turned = await page.getByTestId('flashcard').evaluate((card) => getComputedStyle(card).transform);
    expect(turned).toMatch(/^matrix3d\(-1,/);
    await page.getByRole('button', { name: 'Next card' }).click();
    await page.getByText('CARD 2/2').waitFor();
    expect(await page.getByText('Osmosis', { exact: true }).isVisible()).toBe(true);
    expect(await page.getByRole('button', { name: 'Next card' }).isDisabled()).toBe(true);
  });
});
