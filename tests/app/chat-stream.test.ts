// A 1 MiB answer streamed into the real app: it arrives whole, every piece in its place,
// and the input line stays usable while it streams. No timing is checked here; the
// bench measures speed.
import { describe, expect, it } from 'vitest';
import { openDashboardSignedIn, waitFor } from './harness';
import { appSuite } from './suite';
import type { Session } from './webdriver';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-1', username: 'Ada', email: 'ada@example.com' };
const WIDE_INPUT = 'input[placeholder="Input command or query..."]';
const ENTER = '\uE007';
const ANSWER_BYTES = 1024 * 1024;
const CHUNK_BYTES = 16 * 1024;

/** Numbered pieces, so a lost, doubled or misplaced piece shows in the text. */
function answerBody(): { chunks: string[]; answer: string } {
  const lines: string[] = [];
  let answer = '';
  for (let i = 0; answer.length < ANSWER_BYTES; i++) {
    lines.push(`data: piece-${i}\n`);
    answer += ` piece-${i}`;
  }
  const body = lines.join('') + 'data: [DONE]\n';
  // Cut at fixed byte counts: lines are split between chunks.
  const chunks: string[] = [];
  for (let at = 0; at < body.length; at += CHUNK_BYTES) chunks.push(body.slice(at, at + CHUNK_BYTES));
  return { chunks, answer };
}

describe('a long streamed answer in the real app', () => {
  const suite = appSuite({ fakeService: true });

  it('arrives whole while the input line stays usable', async () => {
    const { chunks, answer } = answerBody();
    suite.service.handle('POST', '/api/send_aichat', () => ({
      headers: { 'Content-Type': 'text/event-stream; charset=utf-8' },
      chunks,
      delayMs: 30,
    }));
    const app: Session = await suite.launch();
    await openDashboardSignedIn(app, SIGNED_IN);
    await app.click('button[aria-label^="Ilvo "]');
    await waitFor(
      async () => ((await app.execute<boolean>(`return document.querySelector('nav[aria-label="Threads"]')?.textContent.includes('Sample thread')`)) === true ? true : undefined),
      'the thread list',
    );
    await app.click('//button[normalize-space()="New"]', 'xpath');
    await waitFor(
      async () => ((await app.execute<boolean>(`return [...document.querySelectorAll('h1,h2,h3')].some((h) => h.textContent === 'New Chat')`)) === true ? true : undefined),
      'the new thread',
    );
    await waitFor(async () => ((await app.execute<boolean>(`return document.querySelector(arguments[0]) !== null`, WIDE_INPUT)) === true ? true : undefined), 'the input line');
    await app.type(WIDE_INPUT, 'Tell me everything' + ENTER);

    const answerLength = () =>
      app.execute<number>(`return document.querySelector('[data-testid="answer-bubble"]')?.textContent.length ?? 0`);
    // While the answer is still coming, the input takes typing.
    await waitFor(async () => ((await answerLength()) > 0 ? true : undefined), 'the first piece');
    await app.type(WIDE_INPUT, 'typed meanwhile');
    expect(await answerLength()).toBeLessThan(answer.length);
    expect(await app.execute<string>(`return document.querySelector(arguments[0]).value`, WIDE_INPUT)).toBe('typed meanwhile');

    await waitFor(async () => ((await answerLength()) >= answer.length ? true : undefined), 'the whole answer', 120_000);
    const shown = await app.execute<string>(`return document.querySelector('[data-testid="answer-bubble"]').textContent`);
    expect(shown.length).toBe(answer.length);
    expect(shown === answer, 'the answer as sent, piece by piece').toBe(true);
    // The answer was drawn as finished blocks of whole lines: each ends where a line may
    // break (after a space or a hyphen), never inside a word.
    const blockEnds = await app.execute<string[]>(
      `return [...document.querySelectorAll('[data-testid="answer-bubble"] > div > div')].map((block) => block.textContent.slice(-12))`,
    );
    expect(blockEnds.length).toBeGreaterThan(10);
    expect(blockEnds.filter((end) => !/[ -]$/.test(end))).toEqual([]);
    const sendEnabled = await app.execute<boolean>(`return !document.querySelector(arguments[0]).parentElement.querySelector('button').disabled`, WIDE_INPUT);
    expect(sendEnabled).toBe(true);
  });
});
