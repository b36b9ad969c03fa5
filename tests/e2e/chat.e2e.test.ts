// The "Ilvo" tab in a real browser: thread lists, starting, streamed answers, tab
// switches, both layouts and the failure messages. Answers render as Markdown, which drops
// the space the word framing puts before the first piece.
import type { Page } from 'playwright-core';
import { openApp, type OpenedApp } from './harness';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-1', username: 'Ada', email: 'ada@example.com' };
const WIDE_INPUT = 'Input command or query...';
const NARROW_INPUT = 'Enter prompt...';
/** Set SCREENSHOT_DIR to keep pictures of both layouts with a streamed answer. */
const SCREENSHOT_DIR = process.env.SCREENSHOT_DIR;

let h: OpenedApp | undefined;
let alerts: string[];

afterEach(async () => {
  await h?.close();
  h = undefined;
});

async function openChat(width = 850): Promise<Page> {
  h = await openApp({ path: '/', width, height: 850, storage: SIGNED_IN });
  alerts = [];
  h.page.on('dialog', (dialog) => {
    alerts.push(dialog.message());
    void dialog.accept();
  });
  await h.page.getByRole('button', { name: 'Ilvo AI Assistant & Memory', exact: true }).click();
  return h.page;
}

const answers = (page: Page) => page.getByTestId('answer-bubble');
/** The mark of our service's answers: pieces are JSON strings, joined as they are. */
const MARKED = { 'X-Answer-Pieces': 'json', 'Access-Control-Expose-Headers': 'X-Answer-Pieces' };
/** An answer as our service sends it: marked, `size` characters per piece. */
function markedChunks(text: string, size: number): string[] {
  const chunks: string[] = [];
  for (let at = 0; at < text.length; at += size) chunks.push(`data: ${JSON.stringify(text.slice(at, at + size))}\n\n`);
  return [...chunks, 'data: [DONE]\n\n'];
}
const bubbleTexts = (page: Page) => page.getByTestId(/bubble$/).allTextContents();
const localDate = (iso: string) =>
  new Intl.DateTimeFormat('en-US', { month: '2-digit', day: '2-digit', year: 'numeric' }).format(new Date(iso));

describe('wide layout', () => {
  test('list, start, send with a growing answer, tab switch, and write-back', async () => {
    const page = await openChat();
    const history = page.getByRole('navigation', { name: 'Threads' });
    await expect.poll(() => history.textContent()).toContain('Sample thread');
    expect(await history.textContent()).toContain(localDate('2025-03-07T10:15:00.000Z'));
    expect(await history.textContent()).toContain('Ilvo:Hello! How can I help?');
    await page.getByText('[Waiting for selection]').waitFor();
    if (SCREENSHOT_DIR) await page.screenshot({ path: `${SCREENSHOT_DIR}/chat-wide-empty.png` });

    await page.getByRole('button', { name: 'New', exact: true }).click();
    await page.getByRole('heading', { name: 'New Chat' }).waitFor();
    const start = h!.service.requestsTo('POST', '/api/start_aichat');
    expect(start).toHaveLength(1);
    expect(start[0].headers).toMatchObject({ fw: 'yes', 'account-id': 'acc-1' });

    h!.service.handle('POST', '/api/send_aichat', () => ({
      chunks: ['data: Streaming\n', 'data: answer\n', 'data: ar', 'rives\n', 'data: [DONE]\n'],
      delayMs: 400,
    }));
    await page.getByPlaceholder(WIDE_INPUT).fill('Tell me  something');
    await page.getByPlaceholder(WIDE_INPUT).press('Enter');
    await expect.poll(() => answers(page).last().textContent()).toBe('Streaming');
    await expect.poll(() => answers(page).last().textContent()).toBe('Streaming answer');
    await expect.poll(() => answers(page).last().textContent()).toBe('Streaming answer arrives');
    expect(await bubbleTexts(page)).toEqual(['Tell me  something', 'Streaming answer arrives']);
    // Runs of spaces are kept on wide windows.
    expect(await page.getByTestId('user-bubble').evaluate((el) => getComputedStyle(el).whiteSpace)).toBe('pre-wrap');

    const sent = await h!.service.waitForRequest('POST', '/api/send_aichat');
    expect(sent.headers).toMatchObject({ 'account-id': 'acc-1', 'chat-id': 'chat-e2e-new', 'message-type': 'string', fw: 'yes' });
    expect(JSON.parse(String((await sent.formData()).get('json_data')))).toMatchObject({ Message: 'Tell me  something' });
    if (SCREENSHOT_DIR) await page.screenshot({ path: `${SCREENSHOT_DIR}/chat-wide.png` });

    // Another tab and back: same thread, conversation and typed input, no second list load.
    await page.getByPlaceholder(WIDE_INPUT).fill('unsent draft');
    await page.getByRole('button', { name: 'ZANDEL home', exact: true }).click();
    await page.getByRole('button', { name: 'Ilvo AI Assistant & Memory', exact: true }).click();
    await page.getByRole('heading', { name: 'New Chat' }).waitFor();
    expect(await page.getByPlaceholder(WIDE_INPUT).inputValue()).toBe('unsent draft');
    expect(await bubbleTexts(page)).toEqual(['Tell me  something', 'Streaming answer arrives']);
    expect(h!.service.requestsTo('GET', '/api/get_chats_for_user')).toHaveLength(1);

    // Another thread and back: the new exchange was written into the thread record.
    await history.getByRole('button', { name: /^Sample thread/ }).click();
    await expect.poll(() => bubbleTexts(page)).toEqual(['Hi Ilvo', 'Hello! How can I help?']);
    await history.getByRole('button', { name: /^New Chat/ }).click();
    await expect.poll(() => bubbleTexts(page)).toEqual(['Tell me  something', 'Streaming answer arrives']);
    expect(alerts).toEqual([]);
  });

  test('a second message while the first answer streams: both exchanges are kept', async () => {
    const page = await openChat();
    await page.getByRole('navigation', { name: 'Threads' }).getByRole('button', { name: /^Sample thread/ }).click();
    // The first answer is slow, the second quick, so the second ends while the first still streams.
    let sends = 0;
    h!.service.handle('POST', '/api/send_aichat', () =>
      ++sends === 1 ? { chunks: ['data: slow\n', 'data: one\n', 'data: done\n'], delayMs: 600 } : { chunks: ['data: quick\n'] },
    );
    const field = page.getByPlaceholder(WIDE_INPUT);
    await field.fill('first');
    await field.press('Enter');
    await expect.poll(() => answers(page).last().textContent()).toBe('slow');
    await field.fill('second');
    await field.press('Enter');
    const final = ['Hi Ilvo', 'Hello! How can I help?', 'first', 'slow one done', 'second', 'quick'];
    await expect.poll(() => bubbleTexts(page), { timeout: 10_000 }).toEqual(final);
    await page.getByRole('button', { name: 'New', exact: true }).click();
    await page.getByRole('heading', { name: 'New Chat' }).waitFor();
    await page.getByRole('button', { name: /^Sample thread/ }).click();
    await expect.poll(() => bubbleTexts(page)).toEqual(final);
  });

  test('a long conversation opens at its newest message and follows the growing answer', async () => {
    h = await openApp({ path: '/', width: 850, height: 850, storage: SIGNED_IN });
    const chats = Array.from({ length: 60 }, (_, i) => ({ MessageID: `l-${i}`, ContentType: 'String', MessageContent: `Message ${i}`, userSent: i % 2 === 0 }));
    h.service.handle('GET', '/api/get_chats_for_user', () => ({ json: { Chats: [{ ChatID: 'long', ChatTitle: 'Long', lastDateSent: '', chats }] } }));
    h.service.handle('POST', '/api/send_aichat', () => ({ chunks: Array.from({ length: 30 }, (_, i) => `data: line ${i}\n`), delayMs: 30 }));
    const page = h.page;
    await page.getByRole('button', { name: 'Ilvo AI Assistant & Memory', exact: true }).click();
    await page.getByRole('button', { name: /^Long/ }).click();
    const inView = async (text: string) => {
      const box = await page.getByText(text, { exact: true }).boundingBox();
      return box !== null && box.y >= 0 && box.y + box.height <= 850;
    };
    await expect.poll(() => inView('Message 59')).toBe(true);
    expect(await inView('Message 0')).toBe(false);
    await page.getByPlaceholder(WIDE_INPUT).fill('Go on');
    await page.getByPlaceholder(WIDE_INPUT).press('Enter');
    await expect.poll(() => answers(page).last().textContent()).toContain('line 29');
    await expect.poll(async () => {
      const box = await answers(page).last().boundingBox();
      return box !== null && box.y + box.height <= 850;
    }).toBe(true);
  });
  test('a conversation of 1,000 messages opens with its newest; scrolling up brings earlier ones in place', async () => {
    h = await openApp({ path: '/', width: 850, height: 850, storage: SIGNED_IN });
    const chats = Array.from({ length: 1000 }, (_, i) => ({ MessageID: `k-${i}`, ContentType: 'String', MessageContent: `Entry ${i}`, userSent: i % 2 === 0 }));
    h.service.handle('GET', '/api/get_chats_for_user', () => ({ json: { Chats: [{ ChatID: 'huge', ChatTitle: 'Huge', lastDateSent: '', chats }] } }));
    const page = h.page;
    await page.getByRole('button', { name: 'Ilvo AI Assistant & Memory', exact: true }).click();
    await page.getByRole('button', { name: /^Huge/ }).click();
    await page.getByText('Entry 999', { exact: true }).waitFor();
    await expect.poll(() => bubbleTexts(page).then((texts) => texts.length)).toBe(100);
    const area = page.getByTestId('pane-end').locator('..');
    await expect.poll(() => area.evaluate((element) => element.scrollTop > 0)).toBe(true);
    // The reader scrolls up to the oldest drawn message: the page before it comes, and the
    // message stays where it was on screen.
    const oldest = page.getByText('Entry 900', { exact: true });
    await area.evaluate((element) => element.scrollTo(0, 350));
    await expect.poll(() => bubbleTexts(page).then((texts) => texts.length)).toBe(100);
    const before = (await oldest.boundingBox())!.y;
    await area.evaluate((element) => element.scrollBy(0, -200));
    await expect.poll(() => bubbleTexts(page).then((texts) => texts.length)).toBe(200);
    // Within a few pixels: the scroll offset is a whole number, the boxes are not.
    expect(Math.abs((await oldest.boundingBox())!.y - (before + 200))).toBeLessThan(4);
    expect((await bubbleTexts(page))[0]).toBe('Entry 800');
  });
});

describe('narrow layout', () => {
  test('list screen, conversation screen, streaming and the back buttons', async () => {
    const page = await openChat(600);
    await page.getByText('Ilvo Mobile').waitFor();
    const card = page.getByRole('button', { name: /^Sample thread/ });
    expect(await card.textContent()).toContain('Click to view conversation logs...');
    await card.click();
    await page.getByText('Target').waitFor();
    expect(await bubbleTexts(page)).toEqual(['Hi Ilvo', 'Hello! How can I help?']);

    h!.service.handle('POST', '/api/send_aichat', () => ({
      chunks: ['data: Narrow\n', 'data: screens\n', 'data: work\n'],
      delayMs: 300,
    }));
    await page.getByPlaceholder(NARROW_INPUT).fill('Line  one');
    await page.getByRole('button', { name: 'Send', exact: true }).click();
    await expect.poll(() => answers(page).last().textContent()).toBe('Narrow');
    await expect.poll(() => answers(page).last().textContent()).toBe('Narrow screens work');
    // White space collapses on narrow windows.
    expect(await page.getByTestId('user-bubble').last().evaluate((el) => getComputedStyle(el).whiteSpace)).toBe('normal');
    if (SCREENSHOT_DIR) await page.screenshot({ path: `${SCREENSHOT_DIR}/chat-narrow.png` });

    await page.getByRole('button', { name: 'Back to threads' }).click();
    await page.getByText('Ilvo Mobile').waitFor();
    if (SCREENSHOT_DIR) await page.screenshot({ path: `${SCREENSHOT_DIR}/chat-narrow-list.png` });
    await page.getByRole('button', { name: 'Back to Dashboard' }).click();
    await page.getByRole('button', { name: 'Ilvo AI Assistant & Memory', exact: true }).waitFor();
    expect(h!.service.requestsTo('POST', '/api/send_aichat')).toHaveLength(1);
  });

  test.each([
    [500, {}, 'Error: Unable to retrieve memory logs.'],
    [200, { text: 'not json' }, 'Error: Network logic failure.'],
  ])('a thread list answered %i shows its error on the list screen', async (status, answer, text) => {
    h = await openApp({ path: '/', width: 600, height: 850, storage: SIGNED_IN });
    h.service.handle('GET', '/api/get_chats_for_user', () => ({ status, ...answer }));
    await h.page.getByRole('button', { name: 'Ilvo AI Assistant & Memory', exact: true }).click();
    await h.page.getByText(text).waitFor();
  });
});

describe('failures', () => {
  test.each([
    ['a refused status', { status: 429 }, 'Failed to start a new chat.'],
    ['a dropped connection', { destroy: true as const }, 'Connection error occurred.'],
  ])('starting a thread: %s', async (_name, answer, text) => {
    const page = await openChat();
    h!.service.handle('POST', '/api/start_aichat', () => answer);
    await page.getByRole('button', { name: 'New', exact: true }).click();
    await expect.poll(() => alerts).toEqual([text]);
    // The button comes back once the dismissed message box lets the page go on.
    await expect.poll(() => page.getByRole('button', { name: 'New', exact: true }).isEnabled()).toBe(true);
    await page.getByText('[Waiting for selection]').waitFor();
  });

  const multiByte = Buffer.from('data: Grüße 👋\ndata: 日本\n', 'utf8');
  const cutInsideU = multiByte.indexOf(Buffer.from('ü')) + 1;
  const cutInsideHand = multiByte.indexOf(Buffer.from('👋')) + 2;
  test.each([
    {
      name: 'a refused status with a readable body shows only its data lines',
      answer: { status: 500, chunks: ['{"error": "busy"}\n', 'data: only this\n', 'retry: later'] },
      shown: 'only this',
      alerts: [],
    },
    {
      name: 'a stream split mid-line and mid-character gives the whole answer',
      answer: { chunks: [multiByte.subarray(0, cutInsideU), multiByte.subarray(cutInsideU, cutInsideHand), multiByte.subarray(cutInsideHand)] },
      shown: 'Grüße 👋 日本',
      alerts: [],
    },
    {
      name: 'one word per event with blank lines between reads as one word per line',
      answer: { chunks: ['data: Words\n\n', 'data: with\n\ndata: gaps\n\n', 'data: [DONE]\n\n'] },
      shown: 'Words with gaps',
      alerts: [],
    },
    {
      name: 'a marked answer cut off before its end says "Transmission failed."',
      answer: { headers: MARKED, chunks: ['data: "Cut "\n\n', 'data: "off"\n\n'], destroyAfter: true },
      shown: 'Cut off',
      alerts: ['Transmission failed.'],
    },
    {
      name: 'a dropped connection keeps the shown part and says "Transmission failed."',
      answer: { chunks: ['data: Partial\n', 'data: answ'], destroyAfter: true },
      shown: 'Partial',
      alerts: ['Transmission failed.'],
    },
  ])('$name', async ({ answer, shown, alerts: expectedAlerts }) => {
    const page = await openChat();
    await page.getByRole('button', { name: /^Sample thread/ }).click();
    h!.service.handle('POST', '/api/send_aichat', () => answer);
    await page.getByPlaceholder(WIDE_INPUT).fill('Question');
    await page.getByPlaceholder(WIDE_INPUT).press('Enter');
    await expect.poll(() => answers(page).last().textContent()).toBe(shown);
    await expect.poll(() => alerts).toEqual(expectedAlerts);
    expect(await bubbleTexts(page)).toEqual(['Hi Ilvo', 'Hello! How can I help?', 'Question', shown]);
  });
});

describe('Markdown answers', () => {
  const ANSWER = [
    '## Comparison',
    '',
    '| Algorithm | Average time |',
    '|---|---|',
    '| insertion sort | $O(n^2)$ |',
    '| merge sort | $O(n \\log n)$ |',
    '',
    '1. Pick the **pivot**.',
    '2. Split, then recurse.',
    '',
    '```python',
    'def insertion_sort(xs):',
    '    for i in range(1, len(xs)):',
    '        pass',
    '```',
    '',
    '$$',
    '\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}',
    '$$',
    '',
    'See [the notes](https://example.com/notes).',
  ].join('\n');

  /** The formatted answer: heading, table with its formulas, list, code box, display formula. */
  async function expectFormatted(page: Page) {
    const bubble = answers(page).last();
    await bubble.getByRole('heading', { level: 2, name: 'Comparison' }).waitFor();
    expect(await bubble.getByRole('columnheader').allTextContents()).toEqual(['Algorithm', 'Average time']);
    expect(await bubble.locator('td .katex').count()).toBe(2);
    expect(await bubble.getByRole('listitem').allTextContents()).toEqual(['Pick the pivot.', 'Split, then recurse.']);
    expect(await bubble.locator('pre code').textContent()).toBe('def insertion_sort(xs):\n    for i in range(1, len(xs)):\n        pass\n');
    expect(await bubble.locator('pre').evaluate((pre) => getComputedStyle(pre).whiteSpace)).toBe('pre');
    await bubble.getByRole('button', { name: 'Copy code' }).waitFor();
    expect(await bubble.locator('.katex-display math').count()).toBe(1);
    expect(await bubble.getByRole('link', { name: 'the notes' }).getAttribute('target')).toBe('_blank');
  }

  test('a marked answer renders a table, code and formulas while it streams and after reopening', async () => {
    const page = await openChat();
    await page.getByRole('navigation', { name: 'Threads' }).getByRole('button', { name: /^Sample thread/ }).click();
    h!.service.handle('POST', '/api/send_aichat', () => ({
      headers: { ...MARKED, 'Content-Type': 'text/event-stream; charset=utf-8' },
      chunks: markedChunks(ANSWER, 12),
      delayMs: 80,
    }));
    await page.getByPlaceholder(WIDE_INPUT).fill('Compare **sorts**');
    await page.getByPlaceholder(WIDE_INPUT).press('Enter');
    const log = page.getByRole('log', { name: 'Messages' });
    // While it streams (the code block still to come): busy, nothing said yet, and the table already formatted.
    const whileStreaming = () =>
      page.evaluate(() => {
        const bubbles = document.querySelectorAll('[data-testid="answer-bubble"]');
        const bubble = bubbles[bubbles.length - 1];
        return {
          formulasInTable: bubble.querySelectorAll('td .katex').length,
          codeShown: bubble.querySelector('pre') !== null,
          busy: document.querySelector('[role="log"]')?.getAttribute('aria-busy'),
          said: document.querySelector('[role="status"]')?.textContent,
        };
      });
    await expect.poll(() => whileStreaming().then((seen) => seen.formulasInTable), { timeout: 10_000, interval: 20 }).toBe(2);
    expect(await whileStreaming()).toEqual({ formulasInTable: 2, codeShown: false, busy: 'true', said: '' });
    await expect.poll(() => log.getAttribute('aria-busy'), { timeout: 10_000 }).toBe('false');
    await expectFormatted(page);
    expect(await page.getByRole('status').textContent()).toBe('Answer complete');
    // The question stays plain text.
    expect(await page.getByTestId('user-bubble').last().textContent()).toBe('Compare **sorts**');
    if (SCREENSHOT_DIR) await page.screenshot({ path: `${SCREENSHOT_DIR}/chat-markdown.png` });

    await page.getByRole('button', { name: 'New', exact: true }).click();
    await page.getByRole('heading', { name: 'New Chat' }).waitFor();
    await page.getByRole('button', { name: /^Sample thread/ }).click();
    await expectFormatted(page);
    expect(alerts).toEqual([]);
  });

  /** Whether a paragraph or heading of the newest answer showing exactly `text` is drawn and wholly in view. */
  const answerTextInView = (page: Page, text: string) =>
    page.evaluate((wanted) => {
      const bubbles = document.querySelectorAll('[data-testid="answer-bubble"]');
      const shown = [...bubbles[bubbles.length - 1].querySelectorAll('p, h2')].find((element) => element.textContent === wanted);
      const box = shown?.getBoundingClientRect();
      const view = document.querySelector('[data-testid="pane-end"]')!.parentElement!.getBoundingClientRect();
      return box !== undefined && box.top >= view.top && box.bottom <= view.bottom;
    }, text);

  /** A long Markdown answer: numbered sections with a table, code and a formula each, then an end line. */
  const longAnswer = (sections: number) =>
    Array.from(
      { length: sections },
      (_, i) => `## Part ${i + 1}\n\nThe cost is $T(n) = ${i} n$ here. ${'Some more prose. '.repeat(20)}\n\n| Case | Cost |\n|---|---|\n| ${i} | $n^2$ |\n\n\`\`\`js\nconst part = ${i};\n\nconsole.log(part);\n\`\`\`\n\n`,
    ).join('') + 'End of the answer.\n';

  test('a long answer is drawn near the screen only: its end at once, earlier parts as the reader scrolls back, the view kept in place', async () => {
    const page = await openChat();
    await page.getByRole('navigation', { name: 'Threads' }).getByRole('button', { name: /^Sample thread/ }).click();
    const text = longAnswer(700); // about 400 KB
    h!.service.handle('POST', '/api/send_aichat', () => ({
      headers: { ...MARKED, 'Content-Type': 'text/event-stream; charset=utf-8' },
      chunks: [markedChunks(text, 4096).join('')],
    }));
    await page.getByPlaceholder(WIDE_INPUT).fill('Tell me all');
    await page.getByPlaceholder(WIDE_INPUT).press('Enter');
    const bubble = answers(page).last();
    const area = page.getByTestId('pane-end').locator('..');
    const inView = (text: string) => answerTextInView(page, text);
    await expect.poll(() => inView('End of the answer.'), { timeout: 15_000 }).toBe(true);
    await expect.poll(() => inView('Part 700')).toBe(true);
    expect(await bubble.getByRole('columnheader').last().textContent()).toBe('Cost');
    // Only the pieces near the screen are drawn; the others keep their room.
    const drawn = () => bubble.evaluate((element) => ({ rows: element.children.length, drawn: element.querySelectorAll(':scope > [data-row] > .zandel-markdown').length }));
    const atEnd = await drawn();
    expect(atEnd.rows).toBeGreaterThan(100);
    expect(atEnd.drawn).toBeLessThan(12);
    expect(await area.evaluate((element) => element.scrollHeight)).toBeGreaterThan(100_000);

    // Half way up: what the reader sees stays in place while the piece above it is drawn
    // (its real height replacing the estimate).
    await area.evaluate((element) => element.scrollTo(0, element.scrollHeight / 2));
    await page.waitForTimeout(500);
    const rowsDrawn = () => bubble.evaluate((element) => [...element.querySelectorAll(':scope > [data-row]:has(> .zandel-markdown)')].map((row) => Number((row as HTMLElement).dataset.row)));
    const firstDrawn = Math.min(...(await rowsDrawn()));
    // The view's top goes just below the first drawn piece's top: the piece before it comes near.
    const { scrolled, headingTop } = await area.evaluate((element, row) => {
      const piece = element.querySelector(`[data-row="${row}"]`)!;
      const heading = piece.querySelector('h2')!;
      const before = element.scrollTop;
      element.scrollTop = before - (element.getBoundingClientRect().top - piece.getBoundingClientRect().top) - 100;
      return { scrolled: before - element.scrollTop, headingTop: heading.getBoundingClientRect().top };
    }, firstDrawn);
    await expect.poll(rowsDrawn).toContain(firstDrawn - 1);
    await page.waitForTimeout(300);
    const headingNow = await bubble.evaluate((element, row) => element.querySelector(`[data-row="${row}"] h2`)!.getBoundingClientRect().top, firstDrawn);
    expect(scrolled).toBeGreaterThan(0);
    expect(Math.abs(headingNow - headingTop)).toBeLessThan(4);

    // At the top: the beginning, formatted.
    await area.evaluate((element) => element.scrollTo(0, 0));
    await expect.poll(() => inView('Part 1')).toBe(true);
    expect((await drawn()).drawn).toBeLessThan(12);
    if (SCREENSHOT_DIR) await page.screenshot({ path: `${SCREENSHOT_DIR}/chat-long-answer.png` });
    expect(alerts).toEqual([]);
  });

  test('a long answer streamed in large chunks follows its end, and a stored one opens at its end', async () => {
    const page = await openChat();
    await page.getByRole('navigation', { name: 'Threads' }).getByRole('button', { name: /^Sample thread/ }).click();
    const text = longAnswer(300);
    const body = markedChunks(text, 64).join('');
    const chunks: string[] = [];
    for (let at = 0; at < body.length; at += 16_384) chunks.push(body.slice(at, at + 16_384));
    h!.service.handle('POST', '/api/send_aichat', () => ({ headers: { ...MARKED, 'Content-Type': 'text/event-stream; charset=utf-8' }, chunks, delayMs: 20 }));
    await page.getByPlaceholder(WIDE_INPUT).fill('Go');
    await page.getByPlaceholder(WIDE_INPUT).press('Enter');
    await expect.poll(() => page.getByRole('log', { name: 'Messages' }).getAttribute('aria-busy'), { timeout: 20_000 }).toBe('false');
    await expect.poll(() => answerTextInView(page, 'End of the answer.')).toBe(true);
    expect(await answerTextInView(page, 'Part 300')).toBe(true);
    // Reopened from the thread list, the stored answer opens at its end as well.
    await page.getByRole('button', { name: 'New', exact: true }).click();
    await page.getByRole('heading', { name: 'New Chat' }).waitFor();
    await page.getByRole('button', { name: /^Sample thread/ }).click();
    await expect.poll(() => answerTextInView(page, 'End of the answer.')).toBe(true);
    expect(alerts).toEqual([]);
  });

  test('a stored Markdown answer renders the same when the thread is opened', async () => {
    h = await openApp({ path: '/', width: 850, height: 850, storage: SIGNED_IN });
    const chats = [
      { MessageID: 's-q', ContentType: 'String', MessageContent: 'Compare sorts', userSent: true },
      { MessageID: 's-a', ContentType: 'String', MessageContent: ANSWER, userSent: false },
    ];
    h.service.handle('GET', '/api/get_chats_for_user', () => ({ json: { Chats: [{ ChatID: 'md', ChatTitle: 'Stored', lastDateSent: '', chats }] } }));
    alerts = [];
    await h.page.getByRole('button', { name: 'Ilvo AI Assistant & Memory', exact: true }).click();
    await h.page.getByRole('button', { name: /^Stored/ }).click();
    await expectFormatted(h.page);
  });
});
