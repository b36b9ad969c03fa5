// One streamed exchange with Ilvo inside the real app: the answer grows piece by piece
// from the fake service's chunked stream.
import { describe, expect, it } from 'vitest';
import { appOrigin, openDashboardSignedIn, waitFor } from './harness';
import { appSuite } from './suite';
import type { Session } from './webdriver';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-1', username: 'Ada', email: 'ada@example.com' };
const WIDE_INPUT = 'input[placeholder="Input command or query..."]';
const ENTER = '\uE007';

const bubbleTexts = (app: Session) =>
  app.execute<string[]>(`return [...document.querySelectorAll('[data-testid$="bubble"]')].map((b) => b.textContent)`);

describe('Ilvo chat in the real app', () => {
  const suite = appSuite({ fakeService: true });
  let app: Session | undefined;

  it('starts a thread, sends a message and shows the answer growing from the stream', async () => {
    const { service } = suite;
    service.handle('POST', '/api/send_aichat', () => ({
      headers: { 'Content-Type': 'text/event-stream; charset=utf-8' },
      chunks: ['data: Streaming\n', 'data: answer\n', 'data: ar', 'rives\n', 'data: [DONE]\n'],
      delayMs: 400,
    }));
    app = await suite.launch();
    await openDashboardSignedIn(app, SIGNED_IN);

    await app.click('button[aria-label="Ilvo"]');
    await waitFor(
      () => app!.execute<boolean>(`return document.querySelector('nav[aria-label="Threads"]')?.textContent.includes('Sample thread') || undefined`),
      'the thread list',
    );
    await app.click('//button[normalize-space()="New"]', 'xpath');
    await waitFor(
      () => app!.execute<boolean>(`return [...document.querySelectorAll('h1,h2,h3')].some((h) => h.textContent === 'New Chat') || undefined`),
      'the new thread',
    );
    const start = await service.waitForRequest('POST', '/api/start_aichat');
    expect(start.headers).toMatchObject({ fw: 'yes', 'account-id': 'acc-1' });

    await waitFor(
      () => app!.execute<boolean>(`return document.querySelector(arguments[0]) !== null || undefined`, WIDE_INPUT),
      'the input line',
    );
    await app.type(WIDE_INPUT, 'Tell me  something' + ENTER);
    // Every distinct text the answer bubble shows until the whole answer is there (rendered
    // as Markdown, without the space the word framing puts first).
    const seen: string[] = [];
    await waitFor(async () => {
      const texts = await bubbleTexts(app!);
      const answer = texts.length === 2 ? texts[1] : '';
      if (answer !== '' && answer !== seen[seen.length - 1]) seen.push(answer);
      return answer === 'Streaming answer arrives' ? true : undefined;
    }, 'the whole answer');
    // It grew: the first piece was shown on its own, and each later text extends the one before.
    expect(seen[0]).toBe('Streaming');
    expect(seen.length).toBeGreaterThan(1);
    for (let i = 1; i < seen.length; i++) expect(seen[i].startsWith(seen[i - 1]), seen.join(' | ')).toBe(true);
    expect(await bubbleTexts(app)).toEqual(['Tell me  something', 'Streaming answer arrives']);
    expect(await app.execute<string>(`return document.querySelector(arguments[0]).value`, WIDE_INPUT)).toBe('');

    const sent = service.requestsTo('POST', '/api/send_aichat');
    expect(sent).toHaveLength(1);
    expect(sent[0].headers).toMatchObject({ 'account-id': 'acc-1', 'chat-id': 'chat-e2e-new', 'message-type': 'string', fw: 'yes' });
    expect(sent[0].headers.origin).toBe(appOrigin);
    const form = await sent[0].formData();
    expect(JSON.parse(String(form.get('json_data')))).toMatchObject({ Message: 'Tell me  something' });
  });
});
