import { useState } from 'react';
import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { server, SERVICE } from '../test/server';
import type { MessageRecord } from './chatTypes';
import { ChatView } from './ChatView';
import { useChatState } from './useChatState';

// ---- fixtures ----------------------------------------------------------------------

const say = (MessageContent: string, userSent: boolean, ContentType = 'String'): MessageRecord => ({
  MessageID: crypto.randomUUID(),
  ContentType,
  MessageContent,
  userSent,
});

const march7 = new Date(2025, 2, 7, 9, 15).toISOString();
const serviceThreads = [
  { ChatID: 'c1', ChatTitle: 'Trip plans', lastDateSent: march7, chats: [say('Where to?', true), say('Lisbon.', false)] },
  { ChatID: 'c2', ChatTitle: '', lastDateSent: 'not a date', chats: [say('iVBORw0KGgo=', false, 'Image')] },
  { ChatID: 'c3', ChatTitle: 'Quiet', lastDateSent: march7, chats: [] },
];

function listThreads(threads: unknown[] = serviceThreads) {
  server.use(http.get(`${SERVICE}/api/get_chats_for_user`, () => HttpResponse.json({ Chats: threads })));
}

/** A response body the test writes to piece by piece. */
function controlledBody() {
  let controller!: ReadableStreamDefaultController<Uint8Array>;
  const stream = new ReadableStream<Uint8Array>({ start: (c) => void (controller = c) });
  return {
    stream,
    push: (text: string) => act(async () => controller.enqueue(new TextEncoder().encode(text))),
    end: () => act(async () => controller.close()),
    drop: () => act(async () => controller.error(new TypeError('network error'))),
  };
}

/** Answers each send with the next body, and records the requests. */
function answerSendsWith(...bodies: ReadableStream<Uint8Array>[]) {
  const requests: Request[] = [];
  server.use(
    http.post(`${SERVICE}/api/send_aichat`, ({ request }) => {
      requests.push(request.clone());
      return new HttpResponse(bodies.shift() ?? null);
    }),
  );
  return requests;
}

// A frame like the dashboard's: it holds the chat state and shows the view only on its tab.
function TestFrame({ accountID = 'acc-1' }: { accountID?: string }) {
  const chat = useChatState(accountID);
  const [tab, setTab] = useState('Ilvo');
  return (
    <>
      <button type="button" onClick={() => setTab(tab === 'Ilvo' ? 'Notara' : 'Ilvo')}>
        Switch tab
      </button>
      <p data-testid="tab">{tab}</p>
      {tab === 'Ilvo' && <ChatView chat={chat} setActiveTab={setTab} />}
    </>
  );
}

function setWindowWide(wide: boolean) {
  Object.defineProperty(window, 'matchMedia', {
    configurable: true,
    writable: true,
    value: (media: string) => ({ matches: wide, media, addEventListener: () => {}, removeEventListener: () => {} }),
  });
}

let scrolled: ReturnType<typeof vi.fn<Element['scrollIntoView']>>;
let alerts: string[];
beforeEach(() => {
  setWindowWide(true);
  scrolled = vi.fn<Element['scrollIntoView']>();
  Element.prototype.scrollIntoView = scrolled;
  alerts = [];
  vi.spyOn(window, 'alert').mockImplementation((text) => void alerts.push(String(text)));
});

async function openThread(name: RegExp | string) {
  const user = userEvent.setup();
  render(<TestFrame />);
  await user.click(await screen.findByRole('button', { name }));
  return user;
}

// The answers are rendered as Markdown, which drops the space the word framing puts first.
const bubbles = () => screen.queryAllByTestId(/bubble$/).map((bubble) => bubble.textContent);

// ---- tests ---------------------------------------------------------------------------

describe('thread lists', () => {
  test('the history list shows titles, date labels and previews', async () => {
    listThreads();
    render(<TestFrame />);
    const entries = within(await screen.findByRole('navigation', { name: 'Threads' })).getAllByRole('button');
    expect(entries.map((entry) => entry.textContent)).toEqual([
      'Trip plans03/07/2025Ilvo:Lisbon.',
      'New Chatnot a dateEmpty Log',
      'Quiet03/07/2025Empty Log',
    ]);
    expect(screen.getByText('[Waiting for selection]')).toBeInTheDocument();
  });

  test('the list screen shows cards with their own titles', async () => {
    setWindowWide(false);
    listThreads();
    render(<TestFrame />);
    expect(await screen.findByText('Untitled Chat')).toBeInTheDocument();
    expect(screen.getByText('Trip plans')).toBeInTheDocument();
    expect(screen.getAllByText('Click to view conversation logs...')).toHaveLength(3);
    expect(screen.getAllByText('03/07/2025')).toHaveLength(2);
  });

  test('an empty list says so in both layouts', async () => {
    listThreads([]);
    const { unmount } = render(<TestFrame />);
    expect(await screen.findByText('No active threads')).toBeInTheDocument();
    unmount();
    setWindowWide(false);
    render(<TestFrame />);
    expect(await screen.findByText('No active threads.')).toBeInTheDocument();
  });

  test.each([
    ['a refused status', () => new HttpResponse('nope', { status: 500 }), 'Error: Unable to retrieve memory logs.'],
    ['a network failure', () => HttpResponse.error(), 'Error: Network logic failure.'],
    ['an answer that is not JSON', () => new HttpResponse('<html>'), 'Error: Network logic failure.'],
    ['an answer without a Chats list', () => HttpResponse.json({ chats: [] }), 'Error: Network logic failure.'],
  ])('%s shows its error on the list screen only, and it stays', async (_name, answer, text) => {
    server.use(http.get(`${SERVICE}/api/get_chats_for_user`, answer));
    setWindowWide(false);
    const { unmount } = render(<TestFrame />);
    expect(await screen.findByText(text)).toBeInTheDocument();
    unmount();
    // A later successful load does not clear the error; the wide list never shows it.
    listThreads();
    setWindowWide(true);
    render(<TestFrame />);
    expect(await screen.findByText('Trip plans')).toBeInTheDocument();
    expect(screen.queryByText(text)).not.toBeInTheDocument();
  });

  test('sends the account identifier and loads once however often the tab is entered', async () => {
    const seen: Headers[] = [];
    server.use(
      http.get(`${SERVICE}/api/get_chats_for_user`, ({ request }) => {
        seen.push(request.headers);
        return HttpResponse.json({ Chats: serviceThreads });
      }),
    );
    const user = userEvent.setup();
    render(<TestFrame />);
    await screen.findByText('Trip plans');
    await user.click(screen.getByRole('button', { name: 'Switch tab' }));
    await user.click(screen.getByRole('button', { name: 'Switch tab' }));
    await screen.findByText('Trip plans');
    expect(seen).toHaveLength(1);
    expect(Object.fromEntries(seen[0])).toEqual({ fw: 'yes', 'account-id': 'acc-1' });
  });
});

describe('starting a thread', () => {
  test('a double press makes one request and opens the new thread in front', async () => {
    listThreads();
    let starts = 0;
    server.use(
      http.post(`${SERVICE}/api/start_aichat`, async ({ request }) => {
        starts += 1;
        expect(Object.fromEntries(request.headers)).toEqual({ fw: 'yes', 'account-id': 'acc-1' });
        return HttpResponse.json({ ChatID: 'fresh' });
      }),
    );
    render(<TestFrame />);
    await screen.findByText('Trip plans');
    const newButton = screen.getByRole('button', { name: 'New' });
    // Both presses land before the button can be drawn disabled.
    act(() => {
      newButton.click();
      newButton.click();
    });
    expect(await screen.findByRole('heading', { name: 'New Chat' })).toBeInTheDocument();
    expect(starts).toBe(1);
    expect(newButton).toBeEnabled();
    const entries = within(screen.getByRole('navigation', { name: 'Threads' })).getAllByRole('button');
    expect(entries[0]).toHaveTextContent(/^New Chat\d\d\/\d\d\/\d{4}Empty Log$/);
    expect(screen.getByPlaceholderText('Input command or query...')).toHaveValue('');
  });

  test.each([
    ['a refused status', () => new HttpResponse(null, { status: 403 }), 'Failed to start a new chat.'],
    ['a network failure', () => HttpResponse.error(), 'Connection error occurred.'],
    ['an answer without ChatID', () => HttpResponse.json({}), 'Connection error occurred.'],
  ])('%s is reported and starts nothing', async (_name, answer, text) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    setWindowWide(false);
    listThreads([]);
    server.use(http.post(`${SERVICE}/api/start_aichat`, answer));
    const user = userEvent.setup();
    render(<TestFrame />);
    await screen.findByText('No active threads.');
    await user.click(screen.getByRole('button', { name: 'Start a new thread' }));
    await waitFor(() => expect(alerts).toEqual([text]));
    expect(screen.getByText('No active threads.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Start a new thread' })).toBeEnabled();
  });
});

describe('sending', () => {
  test.each([
    ['wide', true, 'Input command or query...'],
    ['narrow', false, 'Enter prompt...'],
  ])('blank input cannot be sent on the %s layout', async (_name, wide, placeholder) => {
    setWindowWide(wide);
    listThreads();
    const requests = answerSendsWith();
    const user = await openThread(/^Trip plans/);
    const field = screen.getByPlaceholderText(placeholder);
    const sendButton = screen.getByRole('button', { name: 'Send' });
    expect(sendButton).toBeDisabled();
    await user.type(field, '   {Enter}');
    expect(sendButton).toBeDisabled();
    expect(requests).toHaveLength(0);
    await user.type(field, 'x');
    expect(sendButton).toBeEnabled();
  });

  test('the answer grows chunk by chunk and is written back into the thread', async () => {
    listThreads();
    const body = controlledBody();
    const requests = answerSendsWith(body.stream);
    const user = await openThread(/^Trip plans/);
    expect(bubbles()).toEqual(['Where to?', 'Lisbon.']);

    await user.type(screen.getByPlaceholderText('Input command or query...'), '  Two  spaces{Enter}');
    expect(screen.getByPlaceholderText('Input command or query...')).toHaveValue('');
    await waitFor(() => expect(requests).toHaveLength(1));
    const request = requests[0];
    expect(request.url).toBe(`${SERVICE}/api/send_aichat`);
    const headers = Object.fromEntries(request.headers);
    expect(headers).toMatchObject({ 'account-id': 'acc-1', 'chat-id': 'c1', 'message-type': 'string', fw: 'yes' });
    expect(headers['content-type']).toMatch(/^multipart\/form-data; boundary=/);
    expect(Object.keys(headers).sort()).toEqual(['account-id', 'chat-id', 'content-type', 'fw', 'message-type']);
    const sent = JSON.parse(String((await request.formData()).get('json_data')));
    expect(sent.Message).toBe('  Two  spaces');
    expect(sent.date).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    // The answer bubble appears with the first chunk.
    expect(bubbles()).toEqual(['Where to?', 'Lisbon.', '  Two  spaces']);

    await body.push('data: Hel');
    expect(bubbles()).toEqual(['Where to?', 'Lisbon.', '  Two  spaces', '']);
    await body.push('lo\ndata: there\n');
    // Chunks are handed on at most once per frame: this one shows by the next frame.
    await waitFor(() => expect(bubbles().at(-1)).toBe('Hello there'));
    await body.push('data: [DONE]\n');
    await body.end();
    expect(bubbles().at(-1)).toBe('Hello there');
    expect(alerts).toEqual([]);

    // Away and back: the thread record holds the new exchange.
    await user.click(screen.getByRole('button', { name: /^Quiet/ }));
    expect(bubbles()).toEqual([]);
    await user.click(screen.getByRole('button', { name: /^Trip plans/ }));
    expect(bubbles()).toEqual(['Where to?', 'Lisbon.', '  Two  spaces', 'Hello there']);
  });

  test.each([
    ['a response without a body', async () => {}],
    ['a dropped connection', async (body: ReturnType<typeof controlledBody>) => body.drop()],
  ])('%s reports "Transmission failed." and keeps what was shown, without writing it back', async (name, breakOff) => {
    listThreads();
    const body = controlledBody();
    answerSendsWith(...(name === 'a response without a body' ? [] : [body.stream]));
    const user = await openThread(/^Trip plans/);
    await user.type(screen.getByPlaceholderText('Input command or query...'), 'Hi{Enter}');
    if (name !== 'a response without a body') await body.push('data: Partial\n');
    await breakOff(body);
    await waitFor(() => expect(alerts).toEqual(['Transmission failed.']));
    const shown = name === 'a response without a body' ? ['Where to?', 'Lisbon.', 'Hi'] : ['Where to?', 'Lisbon.', 'Hi', 'Partial'];
    expect(bubbles()).toEqual(shown);
    await user.click(screen.getByRole('button', { name: /^Quiet/ }));
    await user.click(screen.getByRole('button', { name: /^Trip plans/ }));
    expect(bubbles()).toEqual(['Where to?', 'Lisbon.']);
  });

  test('two overlapping answers each grow in their own bubble and both are kept', async () => {
    listThreads();
    const first = controlledBody();
    const second = controlledBody();
    const requests = answerSendsWith(first.stream, second.stream);
    const user = await openThread(/^Quiet/);
    const field = screen.getByPlaceholderText('Input command or query...');
    await user.type(field, 'First{Enter}');
    await waitFor(() => expect(requests).toHaveLength(1));
    await first.push('data: One');
    await user.type(field, 'Second{Enter}');
    await waitFor(() => expect(requests).toHaveLength(2));
    await second.push('data: Two\n');
    await first.push('\ndata: more\n');
    expect(bubbles()).toEqual(['First', 'One more', 'Second', 'Two']);
    await second.end();
    await first.push('data: still\n');
    await first.end();
    const final = ['First', 'One more still', 'Second', 'Two'];
    expect(bubbles()).toEqual(final);
    await user.click(screen.getByRole('button', { name: /^Trip plans/ }));
    await user.click(screen.getByRole('button', { name: /^Quiet/ }));
    expect(bubbles()).toEqual(final);
    expect(alerts).toEqual([]);
  });

  test('an answer still streaming when another thread is opened stays in its own thread', async () => {
    listThreads();
    const body = controlledBody();
    answerSendsWith(body.stream);
    const user = await openThread(/^Quiet/);
    await user.type(screen.getByPlaceholderText('Input command or query...'), 'Question{Enter}');
    await body.push('data: Start\n');
    await user.click(screen.getByRole('button', { name: /^Trip plans/ }));
    await body.push('data: of the answer\n');
    await body.end();
    expect(bubbles()).toEqual(['Where to?', 'Lisbon.']);
    await user.click(screen.getByRole('button', { name: /^Quiet/ }));
    expect(bubbles()).toEqual(['Question', 'Start of the answer']);
  });

  test('a tab switch keeps the thread, the conversation and the typed input', async () => {
    setWindowWide(false);
    listThreads();
    const user = await openThread(/^Trip plans/);
    await user.type(screen.getByPlaceholderText('Enter prompt...'), 'half-typed');
    await user.click(screen.getByRole('button', { name: 'Switch tab' }));
    expect(screen.queryByPlaceholderText('Enter prompt...')).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Switch tab' }));
    expect(screen.getByRole('heading', { name: 'Trip plans' })).toBeInTheDocument();
    expect(screen.getByPlaceholderText('Enter prompt...')).toHaveValue('half-typed');
    expect(bubbles()).toEqual(['Where to?', 'Lisbon.']);
  });
});

describe('bubbles', () => {
  test.each([
    ['wide', true],
    ['narrow', false],
  ])('an "Image" message shows its picture on the %s layout', async (_name, wide) => {
    setWindowWide(wide);
    listThreads();
    await openThread(wide ? /^New Chat/ : /^Untitled Chat/);
    expect(screen.getByAltText('Image')).toHaveAttribute('src', 'data:image/png;base64,iVBORw0KGgo=');
    expect(bubbles()).toEqual([]);
  });
});

describe('navigation and scrolling', () => {
  test('selecting a thread scrolls to its newest message, and again 100 ms later', async () => {
    listThreads();
    const beforeSelect = scrolled.mock.calls.length;
    await openThread(/^Trip plans/);
    // Once with the conversation drawn (in the next frame), once more after the delay.
    await waitFor(() => expect(scrolled.mock.calls.length).toBe(beforeSelect + 2));
    expect(scrolled).toHaveBeenLastCalledWith({ behavior: 'smooth', block: 'end' });
  });

  test('the narrow back buttons close the conversation and go home', async () => {
    setWindowWide(false);
    listThreads();
    const user = await openThread(/^Trip plans/);
    expect(screen.getByText('Target')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Back to threads' }));
    expect(screen.getByText('Ilvo Mobile')).toBeInTheDocument();
    expect(bubbles()).toEqual([]);
    await user.click(screen.getByRole('button', { name: 'Back to Dashboard' }));
    expect(screen.getByTestId('tab')).toHaveTextContent('Home');
  });

  test('the wide back control goes home', async () => {
    listThreads();
    const user = userEvent.setup();
    render(<TestFrame />);
    await user.click(await screen.findByRole('button', { name: 'Back' }));
    expect(screen.getByTestId('tab')).toHaveTextContent('Home');
  });
});

describe('answers as Markdown, and what screen readers are told', () => {
  const MARKED = { 'X-Answer-Pieces': 'json', 'Access-Control-Expose-Headers': 'X-Answer-Pieces' };
  const piece = (text: string) => `data: ${JSON.stringify(text)}\n\n`;

  function answerMarkedWith(...bodies: ReadableStream<Uint8Array>[]) {
    server.use(http.post(`${SERVICE}/api/send_aichat`, () => new HttpResponse(bodies.shift() ?? null, { headers: MARKED })));
  }

  const answerBubble = () => screen.getAllByTestId('answer-bubble').at(-1) as HTMLElement;
  const log = () => screen.getByRole('log', { name: 'Messages' });
  const status = () => screen.getByRole('status');

  /** What the rendered answer shows: its heading, table, formula and code. */
  function expectFormattedAnswer(bubble: HTMLElement) {
    expect(within(bubble).getByRole('heading', { level: 2, name: 'Comparison' })).toBeInTheDocument();
    expect(within(bubble).getAllByRole('columnheader').map((cell) => cell.textContent)).toEqual(['Algorithm', 'Time']);
    expect(bubble.querySelector('td .katex annotation')).toHaveTextContent('O(n^2)');
    expect(bubble.querySelector('pre code.language-python')?.textContent).toBe('def f(xs):\n    return xs\n');
    expect(within(bubble).getByRole('button', { name: 'Copy code' })).toBeInTheDocument();
    expect(within(bubble).getAllByRole('listitem').map((item) => item.textContent)).toEqual(['first', 'second']);
  }

  test('a marked answer streams with its line breaks, renders as it grows and the same after reopening; the question stays plain text', async () => {
    listThreads();
    const body = controlledBody();
    answerMarkedWith(body.stream);
    const user = await openThread(/^Quiet/);
    await user.type(screen.getByPlaceholderText('Input command or query...'), 'Compare **sorts**{Enter}');
    expect(log()).toHaveAttribute('aria-busy', 'true');

    await body.push(piece('## Comparison\n\n| Algorithm | Time |\n') + piece('|---|---|\n| insertion | $O(n^2)$ |\n\n'));
    // The table shows while the answer still streams.
    await waitFor(() => expect(answerBubble().querySelector('table td .katex')).not.toBeNull());
    await body.push(piece('1. first\n2. second\n\n```python\ndef f(xs):\n') + piece('    return xs\n```\n'));
    await body.push('data: [DONE]\n\n');
    await body.end();
    await waitFor(() => expect(log()).toHaveAttribute('aria-busy', 'false'));
    expectFormattedAnswer(answerBubble());
    const question = screen.getByTestId('user-bubble');
    expect(question).toHaveTextContent('Compare **sorts**');
    expect(question.querySelector('strong')).toBeNull();
    expect(alerts).toEqual([]);

    await user.click(screen.getByRole('button', { name: /^Trip plans/ }));
    await user.click(screen.getByRole('button', { name: /^Quiet/ }));
    expectFormattedAnswer(answerBubble());
    // Role queries over a rendered answer take seconds in jsdom on a busy machine.
  }, 20_000);

  test('a stored answer keeps the renderer rules: raw HTML as text, unsafe addresses emptied, links for the system browser', async () => {
    const answer = 'A <b>bold</b> claim, [bad](javascript:alert(1)) and [the site](https://example.com).';
    listThreads([{ ChatID: 'r', ChatTitle: 'Rules', lastDateSent: march7, chats: [say('Hi', true), say(answer, false)] }]);
    await openThread(/^Rules/);
    const bubble = answerBubble();
    expect(bubble.querySelector('b')).toBeNull();
    expect(bubble).toHaveTextContent('A <b>bold</b> claim, bad and the site.');
    const [bad, site] = bubble.querySelectorAll('a');
    expect(bad.getAttribute('href') ?? '').toBe('');
    expect(site).toHaveAttribute('href', 'https://example.com');
    // The host's link rule opens links with this target in the system browser.
    expect(site).toHaveAttribute('target', '_blank');
    expect(site).toHaveAttribute('rel', 'noreferrer');
  });

  test('the copy button copies the code block as shown', async () => {
    listThreads([{ ChatID: 'k', ChatTitle: 'Code', lastDateSent: march7, chats: [say('Code?', true), say('Here:\n\n```sh\nls -l\n  echo "a  b"\n```\n', false)] }]);
    const user = await openThread(/^Code/);
    // After user-event's set-up, which puts a clipboard of its own in place.
    const writeText = vi.fn<(text: string) => Promise<void>>().mockResolvedValue();
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText } });
    await user.click(within(answerBubble()).getByRole('button', { name: 'Copy code' }));
    expect(writeText).toHaveBeenCalledWith('ls -l\n  echo "a  b"\n');
    expect(within(answerBubble()).getByRole('button', { name: 'Code copied' })).toBeInTheDocument();
  });

  test('the status region, outside the log, says "Answer complete" once an answer ends and never a chunk; a failure once', async () => {
    listThreads();
    const first = controlledBody();
    const second = controlledBody();
    answerSendsWith(first.stream, second.stream);
    const user = await openThread(/^Trip plans/);
    expect(log()).not.toContainElement(status());
    expect(log()).toHaveAttribute('aria-busy', 'false');
    const field = screen.getByPlaceholderText('Input command or query...');
    await user.type(field, 'One{Enter}');
    for (const word of ['Hello', 'there', 'again']) {
      await first.push(`data: ${word}\n`);
      expect(status()).toHaveTextContent(/^$/);
    }
    await first.push('data: [DONE]\n');
    await first.end();
    await waitFor(() => expect(status()).toHaveTextContent(/^Answer complete$/));
    expect(log()).toHaveAttribute('aria-busy', 'false');

    await user.type(field, 'Two{Enter}');
    expect(log()).toHaveAttribute('aria-busy', 'true');
    await second.push('data: Part\n');
    expect(status()).toHaveTextContent(/^Answer complete$/);
    await second.drop();
    await waitFor(() => expect(status()).toHaveTextContent(/^Transmission failed\.$/));
    expect(log()).toHaveAttribute('aria-busy', 'false');
  });

  test.each([
    ['cut off before [DONE]', piece('Half an ans')],
    ['with a piece that is not a JSON string', piece('Fine ') + 'data: not json\n\ndata: [DONE]\n\n'],
  ])('a marked answer %s fails with "Transmission failed."', async (_name, text) => {
    listThreads();
    const body = controlledBody();
    answerMarkedWith(body.stream);
    const user = await openThread(/^Quiet/);
    await user.type(screen.getByPlaceholderText('Input command or query...'), 'Hi{Enter}');
    await body.push(text);
    await body.end();
    await waitFor(() => expect(alerts).toEqual(['Transmission failed.']));
    // Nothing was written back to the thread.
    await user.click(screen.getByRole('button', { name: /^Trip plans/ }));
    await user.click(screen.getByRole('button', { name: /^Quiet/ }));
    expect(bubbles()).toEqual([]);
  });
});
