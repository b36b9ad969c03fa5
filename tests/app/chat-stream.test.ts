// A 1 MiB answer streamed into the real app: it arrives whole, every piece in its place,
// the view follows it to its end, and the input line stays usable while it streams. The
// answer is long, so it is drawn in pieces near the screen only. No timing is checked
// here; the bench measures speed.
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
function answerBody(): { chunks: string[]; answer: string; last: number } {
  const lines: string[] = [];
  let answer = '';
  let last = 0;
  for (; answer.length < ANSWER_BYTES; last++) {
    lines.push(`data: piece-${last}\n`);
    answer += ` piece-${last}`;
  }
  const body = lines.join('') + 'data: [DONE]\n';
  // Cut at fixed byte counts: lines are split between chunks.
  const chunks: string[] = [];
  for (let at = 0; at < body.length; at += CHUNK_BYTES) chunks.push(body.slice(at, at + CHUNK_BYTES));
  return { chunks, answer, last: last - 1 };
}

/** Pieces 0 to `last` as paragraphs of twenty, in our service's JSON framing, in 16 KiB chunks. */
function markdownBurst(last: number): string[] {
  let text = '';
  for (let n = 0; n <= last; n++) text += `piece-${n}${n % 20 === 19 ? '\n\n' : ' '}`;
  let body = '';
  for (let at = 0; at < text.length; at += 64) body += `data: ${JSON.stringify(text.slice(at, at + 64))}\n\n`;
  body += 'data: [DONE]\n\n';
  const chunks: string[] = [];
  for (let at = 0; at < body.length; at += CHUNK_BYTES) chunks.push(body.slice(at, at + CHUNK_BYTES));
  return chunks;
}

/** Whether the newest answer's last piece is drawn, ends with arguments[0] and lies in view. */
const END_IN_VIEW = `
  const bubble = [...document.querySelectorAll('[data-testid="answer-bubble"]')].pop();
  const rows = bubble ? [...bubble.querySelectorAll(':scope > [data-row]')] : [];
  const lastRow = rows[rows.length - 1];
  const area = document.querySelector('[data-testid="pane-end"]').parentElement.getBoundingClientRect();
  const box = lastRow?.getBoundingClientRect();
  return lastRow?.textContent.trimEnd().endsWith(arguments[0]) === true && box.bottom <= area.bottom + 1 && box.bottom > area.top`;

/** The numbers of the pieces a drawn text holds, in order. */
const pieceNumbers = (text: string) => [...text.matchAll(/piece-(\d+)/g)].map((match) => Number(match[1]));

describe('a long streamed answer in the real app', () => {
  const suite = appSuite({ fakeService: true });

  it('arrives whole, followed to its end, while the input line stays usable', async () => {
    const { chunks, answer, last } = answerBody();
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

    // The end is drawn and in view.
    await waitFor(async () => ((await app.execute<boolean>(END_IN_VIEW, `piece-${last}`)) ? true : undefined), 'the end of the answer in view', 120_000);
    // Every drawn piece holds consecutive pieces of the answer, and the drawn pieces follow
    // each other without a gap.
    const drawnNumbers = () =>
      app.execute<string[]>(`return [...document.querySelectorAll('[data-testid="answer-bubble"] > [data-row]')].filter((row) => row.firstElementChild).map((row) => row.textContent)`);
    const consecutive = (numbers: number[]) => numbers.every((n, i) => i === 0 || n === numbers[i - 1] + 1);
    const atEnd = (await drawnNumbers()).flatMap(pieceNumbers);
    expect(atEnd.at(-1)).toBe(last);
    expect(consecutive(atEnd)).toBe(true);
    // Scrolled to the top once the answer is complete (its last chunk would take the view
    // back to the end), the beginning is drawn.
    await waitFor(async () => ((await app.execute<boolean>(`return document.querySelector('[role="log"]').getAttribute('aria-busy') === 'false'`)) ? true : undefined), 'the answer complete');
    await app.execute(`document.querySelector('[data-testid="pane-end"]').parentElement.scrollTop = 0`);
    await waitFor(async () => ((await drawnNumbers()).flatMap(pieceNumbers)[0] === 0 ? true : undefined), 'the beginning drawn');
    const atTop = (await drawnNumbers()).flatMap(pieceNumbers);
    expect(consecutive(atTop)).toBe(true);
    const sendEnabled = await app.execute<boolean>(`return !document.querySelector(arguments[0]).parentElement.querySelector('button').disabled`, WIDE_INPUT);
    expect(sendEnabled).toBe(true);

    // The same pieces as our service's Markdown paragraphs in a burst (the page reads it in
    // large slices and takes the text in over several frames, the view jumping to the end
    // as the rows grow): its end in view.
    suite.service.handle('POST', '/api/send_aichat', () => ({
      headers: { 'Content-Type': 'text/event-stream; charset=utf-8', 'X-Answer-Pieces': 'json', 'Access-Control-Expose-Headers': 'X-Answer-Pieces' },
      chunks: markdownBurst(last),
      delayMs: 1,
    }));
    await app.type(WIDE_INPUT, ENTER); // sends what was typed meanwhile
    await waitFor(
      async () => ((await app.execute<number>(`return document.querySelectorAll('[data-testid="answer-bubble"]').length`)) === 2 ? true : undefined),
      'the second answer',
    );
    await waitFor(async () => ((await app.execute<boolean>(END_IN_VIEW, `piece-${last}`)) ? true : undefined), 'the end of the burst in view', 60_000);
  });

  it('opens a stored message of 10 MiB at its end, taken in over a few frames', async () => {
    // Lines of numbered pieces without a blank line: the message is cut at its most per piece.
    let text = '';
    let n = 0;
    while (text.length < 10 * 1024 * 1024) text += `${Array.from({ length: 40 }, () => `piece-${n++}`).join(' ')}\n`;
    const chats = [
      { MessageID: 'q', ContentType: 'String', MessageContent: 'Everything, please', userSent: true },
      { MessageID: 'a', ContentType: 'String', MessageContent: text, userSent: false },
    ];
    suite.service.handle('GET', '/api/get_chats_for_user', () => ({ json: { Chats: [{ ChatID: 'long', ChatTitle: 'Long answer', lastDateSent: '2025-03-08T10:15:00.000Z', chats }] } }));
    const app: Session = await suite.launch();
    await openDashboardSignedIn(app, SIGNED_IN);
    await app.click('button[aria-label^="Ilvo "]');
    await app.click('//button[starts-with(normalize-space(), "Long answer")]', 'xpath');
    await waitFor(async () => ((await app.execute<boolean>(END_IN_VIEW, `piece-${n - 1}`)) ? true : undefined), 'the end of the stored message in view', 45_000);
  });
});
