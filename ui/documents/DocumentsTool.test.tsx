// The Notara view's requests, each with its exact headers and body, and the view's answers
// to them, against a fake service.
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { AppStateProvider } from '../foundation/session';
import { server, SERVICE } from '../test/server';
import { DocumentsTool } from './DocumentsTool';

const STORED_ID = 'stored-acc';
const FRAME_ID = 'frame-acc';
const PLAN = { Name: 'Plan', Content: '# Plan\n\nFirst step.', Created: '2025-03-07T10:15:00.000Z' };
const NOTES = [PLAN, { Name: 'Ideas', Content: 'Some ideas here', Created: '2025-04-01T00:00:00.000Z' }];

interface Sent {
  headers: Record<string, string>;
  body: string;
}

/** Every request to `path`, with its headers (lower-case names) and body text. */
function record(method: 'get' | 'post', path: string, answer: () => Response = () => HttpResponse.json({})): Sent[] {
  const sent: Sent[] = [];
  server.use(
    http[method](`${SERVICE}${path}`, async ({ request }) => {
      sent.push({ headers: Object.fromEntries(request.headers.entries()), body: method === 'post' ? await request.text() : '' });
      return answer();
    }),
  );
  return sent;
}

function renderTool(props: { documentToOpen?: string; setActiveTab?: (tab: string) => void } = {}) {
  const setActiveTab = props.setActiveTab ?? vi.fn();
  const view = render(
    <AppStateProvider>
      <DocumentsTool accountID={FRAME_ID} setActiveTab={setActiveTab} onBack={() => setActiveTab('Home')} documentToOpen={props.documentToOpen} />
    </AppStateProvider>,
  );
  return { ...view, setActiveTab };
}

let alerts: string[];
let errors: unknown[][];
beforeEach(() => {
  localStorage.setItem('account_id', STORED_ID);
  alerts = [];
  errors = [];
  vi.spyOn(window, 'alert').mockImplementation((text) => void alerts.push(String(text)));
  vi.spyOn(console, 'error').mockImplementation((...args: unknown[]) => void errors.push(args));
});

const recents = () => JSON.parse(localStorage.getItem('app_recents') ?? '[]') as { description: string }[];
const textArea = () => screen.getByLabelText('Document text') as HTMLTextAreaElement;

describe('list and arrival', () => {
  test('the list request sends the stored account and the JSON content type, nothing else', async () => {
    const sent = record('get', '/api/tarvel/webapp/get_notes', () => HttpResponse.json({ Notes: NOTES }));
    renderTool();
    await screen.findByRole('button', { name: 'Plan' });
    expect(sent).toEqual([{ headers: { 'content-type': 'application/json', fw: 'yes', 'account-id': STORED_ID }, body: '' }]);
    expect(screen.getByRole('button', { name: 'Ideas' })).toBeInTheDocument();
  });

  test.each([
    ['a listed name opens it in reading mode without a recents entry', 'Plan', true],
    ['an unknown name shows the list', 'Nope', false],
  ])('arrival: %s', async (_case, documentToOpen, opens) => {
    record('get', '/api/tarvel/webapp/get_notes', () => HttpResponse.json({ Notes: NOTES }));
    renderTool({ documentToOpen });
    if (opens) {
      await screen.findByText('First step.');
      expect(screen.getAllByRole('heading', { level: 1 })[0]).toHaveTextContent('Document /Plan');
    } else {
      await screen.findByRole('button', { name: 'Plan' });
    }
    expect(recents()).toEqual([]);
  });

  test.each([
    ['no stored account: nothing is sent', null, () => HttpResponse.json({}), 'Failed to load notes. Please try again.', 'Error fetching notes:'],
    ['an answer that is not JSON', STORED_ID, () => new HttpResponse('<html>', { status: 200 }), 'Failed to load notes. Please try again.', 'Error fetching notes:'],
    ['a refusal: the empty list, silently', STORED_ID, () => HttpResponse.json({}, { status: 500 }), 'No documents found. Click + to create one.', null],
    ['an answer without Notes', STORED_ID, () => HttpResponse.json({}), 'No documents found. Click + to create one.', null],
  ])('%s', async (_case, stored, answer, shown, logged) => {
    if (stored === null) localStorage.removeItem('account_id');
    const sent = record('get', '/api/tarvel/webapp/get_notes', answer);
    renderTool();
    await screen.findByText(shown);
    expect(sent.length).toBe(stored === null ? 0 : 1);
    expect(errors.map((line) => line[0])).toEqual(logged ? [logged] : []);
    expect(alerts).toEqual([]);
  });

  test('opening the same document twice in a row adds one recents entry; A, B, A adds three', async () => {
    record('get', '/api/tarvel/webapp/get_notes', () => HttpResponse.json({ Notes: NOTES }));
    renderTool();
    const user = userEvent.setup();
    const open = async (name: string) => {
      await user.click(await screen.findByRole('button', { name }));
      await user.click(screen.getByRole('button', { name: '← Back' }));
    };
    await open('Plan');
    await open('Plan');
    expect(recents().map((entry) => entry.description)).toEqual(['Opened Plan']);
    await open('Ideas');
    await open('Plan');
    expect(recents().map((entry) => entry.description)).toEqual(['Opened Plan', 'Opened Ideas', 'Opened Plan']);
  });
});

describe('editing and saving', () => {
  async function openEditor() {
    record('get', '/api/tarvel/webapp/get_notes', () => HttpResponse.json({ Notes: NOTES }));
    const view = renderTool();
    const user = userEvent.setup();
    await user.click(await screen.findByRole('button', { name: 'Plan' }));
    await user.click(screen.getByRole('button', { name: 'Edit Document' }));
    return { ...view, user };
  }

  test('saving sends the frame account, the editor text and Source "App", then shows the saved text', async () => {
    const sent = record('post', '/api/save_note');
    const { user } = await openEditor();
    await user.clear(textArea());
    await user.type(textArea(), 'Rewritten body');
    await user.click(screen.getByRole('button', { name: 'Save Changes' }));
    await screen.findByText('Rewritten body');
    expect(sent).toEqual([
      {
        headers: { 'content-type': 'application/json', fw: 'yes', 'account-id': FRAME_ID },
        body: JSON.stringify({ NoteName: 'Plan', NoteContent: 'Rewritten body', Source: 'App' }),
      },
    ]);
  });

  test('a refused save keeps the editor open with its text and says so', async () => {
    record('post', '/api/save_note', () => HttpResponse.json({}, { status: 500 }));
    const { user } = await openEditor();
    await user.type(textArea(), ' more');
    await user.click(screen.getByRole('button', { name: 'Save Changes' }));
    await waitFor(() => expect(alerts).toEqual(['Failed to save document.']));
    expect(textArea().value).toBe('# Plan\n\nFirst step. more');
    expect(screen.getByRole('button', { name: 'Save Changes' })).toBeEnabled();
  });

  test('toolbar: a selected word is wrapped and stays selected; a caret lands after the prefix', async () => {
    await openEditor();
    const area = textArea();
    area.setSelectionRange(8, 13); // "First"
    fireEvent.click(screen.getByRole('button', { name: 'Bold' }));
    expect(area.value).toBe('# Plan\n\n**First** step.');
    expect([area.selectionStart, area.selectionEnd]).toEqual([10, 15]);
    expect(area).toHaveFocus();
    area.setSelectionRange(2, 2);
    fireEvent.click(screen.getByRole('button', { name: 'Heading 1' }));
    expect(area.value).toBe('# # Plan\n\n**First** step.');
    expect([area.selectionStart, area.selectionEnd]).toEqual([4, 4]);
  });

  test('"← Back" while editing asks first and declining keeps the editor; "Back to Dashboard" never asks', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const { user, setActiveTab } = await openEditor();
    await user.click(screen.getByRole('button', { name: '← Back' }));
    expect(confirm).toHaveBeenCalledWith('You have unsaved changes. Are you sure you want to leave?');
    expect(textArea()).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Back to Dashboard' }));
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(setActiveTab).toHaveBeenCalledWith('Home');
  });
});

describe('creating', () => {
  async function openDialog() {
    record('get', '/api/tarvel/webapp/get_notes', () => HttpResponse.json({ Notes: NOTES }));
    renderTool();
    const user = userEvent.setup();
    await screen.findByRole('button', { name: 'Plan' });
    await user.click(screen.getByRole('button', { name: 'New document' }));
    await user.click(screen.getByRole('menuitem', { name: 'Create New Document' }));
    return user;
  }

  test('sends the untrimmed name with empty content and Source "Web", then edits the starter text', async () => {
    const sent = record('post', '/api/save_note');
    const user = await openDialog();
    await user.type(screen.getByLabelText('Document Name'), ' Road map {Enter}');
    await screen.findByLabelText('Document text');
    expect(sent).toEqual([
      { headers: { 'content-type': 'application/json', fw: 'yes', 'account-id': FRAME_ID }, body: JSON.stringify({ NoteName: ' Road map ', NoteContent: '', Source: 'Web' }) },
    ]);
    expect(textArea().value).toBe('# New Document\nStart writing here...');
    expect(recents().map((entry) => entry.description)).toEqual(['Opened  Road map ']);
    await user.click(screen.getByRole('button', { name: '← Back' }));
  });

  test('a blank name sends nothing; 15 characters is the limit and shows the hint', async () => {
    const sent = record('post', '/api/save_note');
    const user = await openDialog();
    const field = screen.getByLabelText('Document Name');
    await user.type(field, '   {Enter}');
    expect(screen.getByRole('button', { name: 'Create Document' })).toBeDisabled();
    expect(screen.queryByText('Max 15 Characters')).toBeNull();
    await user.clear(field);
    await user.type(field, 'abcdefghijklmnopq');
    expect(field).toHaveValue('abcdefghijklmno');
    expect(screen.getByText('Max 15 Characters')).toBeInTheDocument();
    expect(sent).toEqual([]);
  });

  test('a refused create keeps the dialog and the name, logs the status and says so', async () => {
    record('post', '/api/save_note', () => HttpResponse.json({}, { status: 503 }));
    const user = await openDialog();
    await user.type(screen.getByLabelText('Document Name'), 'Draft');
    await user.click(screen.getByRole('button', { name: 'Create Document' }));
    await waitFor(() => expect(alerts).toEqual(['Failed to save note. Please try again.']));
    expect(screen.getByLabelText('Document Name')).toHaveValue('Draft');
    expect(errors[0][0]).toBe('Error saving note:');
    expect(String(errors[0][1])).toContain('Failed to save note: 503');
  });
});

describe('writing suggestions', () => {
  async function editorWithBar(text: string, caret: number) {
    record('get', '/api/tarvel/webapp/get_notes', () => HttpResponse.json({ Notes: [{ ...PLAN, Content: text }] }));
    renderTool();
    fireEvent.click(await screen.findByRole('button', { name: 'Plan' }));
    fireEvent.click(screen.getByRole('button', { name: 'Edit Document' }));
    vi.useFakeTimers();
    // Two typed changes, the last one leaving the text as given.
    fireEvent.change(textArea(), { target: { value: `${text}x` } });
    fireEvent.change(textArea(), { target: { value: text } });
    act(() => vi.advanceTimersByTime(3000));
    vi.useRealTimers();
    textArea().setSelectionRange(caret, caret);
    return screen.getByRole('group', { name: 'Writing suggestions' });
  }

  test('the sentence request sends only fw and account-id, its JSON as text/plain, and a click inserts', async () => {
    const sent = record('post', '/api/generate_sentence_completions', () => HttpResponse.json({ PossiblePhrases: ['and more', 'or less'] }));
    const bar = await editorWithBar('One. Two words', 14);
    fireEvent.click(within(bar).getByRole('button', { name: 'Sentence Completions' }));
    const drawer = await screen.findByRole('dialog', { name: 'Sentence Completions' });
    await within(drawer).findByText('or less');
    expect(sent).toEqual([
      {
        headers: { fw: 'yes', 'account-id': FRAME_ID, 'content-type': 'text/plain;charset=UTF-8' },
        body: JSON.stringify({ CurrentSentence: 'Two words', EntireText: 'One. Two words', Title: 'Plan' }),
      },
    ]);
    expect(within(drawer).getAllByRole('button', { name: /^\d\./ }).map((card) => card.textContent?.slice(0, 2))).toEqual(['1.', '2.']);
    fireEvent.click(within(drawer).getByText('and more'));
    expect(textArea().value).toBe('One. Two words and more');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByRole('group', { name: 'Writing suggestions' })).toBeNull();
  });

  test('the paragraph request sends the caret line even when empty and a pick replaces that line', async () => {
    const sent = record('post', '/api/generate_paragraph_completions', () => HttpResponse.json({ PossibleCompletions: ['Filled line'] }));
    const bar = await editorWithBar('top\n\nbottom', 4);
    fireEvent.click(within(bar).getByRole('button', { name: 'Paragraph Completions' }));
    fireEvent.click(await screen.findByText('Filled line'));
    expect(JSON.parse(sent[0].body)).toEqual({ CurrentParagraph: '', EntireText: 'top\n\nbottom', Title: 'Plan' });
    expect(Object.keys(sent[0].headers).sort()).toEqual(['account-id', 'content-type', 'fw']);
    expect(textArea().value).toBe('top\nFilled line\nbottom');
  });

  test.each([
    ['a refusal keeps the drawer open and empty', () => HttpResponse.json({}, { status: 500 }), 'ERROR! Could not generate suggestions.', true, []],
    ['an answer without its array closes the drawer', () => HttpResponse.json({ Other: [] }), 'Failed to generate suggestions.', false, ['AI Generation failed']],
    ['a network failure closes the drawer', () => HttpResponse.error(), 'Failed to generate suggestions.', false, ['AI Generation failed']],
  ])('%s', async (_case, answer, message, drawerOpen, logged) => {
    record('post', '/api/generate_sentence_completions', answer);
    const bar = await editorWithBar('Some words', 4);
    fireEvent.click(within(bar).getByRole('button', { name: 'Sentence Completions' }));
    await waitFor(() => expect(alerts).toEqual([message]));
    await waitFor(() => expect(screen.queryByRole('dialog') !== null).toBe(drawerOpen));
    if (drawerOpen) expect(screen.getByText('No suggestions generated.')).toBeInTheDocument();
    expect(errors.map((line) => line[0])).toEqual(logged);
  });

  test('an empty sentence after the final full stop sends nothing', async () => {
    const sent = record('post', '/api/generate_sentence_completions');
    const bar = await editorWithBar('Done.', 5);
    fireEvent.click(within(bar).getByRole('button', { name: 'Sentence Completions' }));
    await screen.findByText('No suggestions generated.');
    expect(sent).toEqual([]);
  });

  test('a toolbar insertion neither hides the bar nor starts the wait', async () => {
    record('get', '/api/tarvel/webapp/get_notes', () => HttpResponse.json({ Notes: [PLAN] }));
    renderTool();
    fireEvent.click(await screen.findByRole('button', { name: 'Plan' }));
    fireEvent.click(screen.getByRole('button', { name: 'Edit Document' }));
    vi.useFakeTimers();
    fireEvent.click(screen.getByRole('button', { name: 'Bold' }));
    act(() => vi.advanceTimersByTime(5000));
    expect(screen.queryByRole('group', { name: 'Writing suggestions' })).toBeNull();
    fireEvent.change(textArea(), { target: { value: 'typed' } });
    act(() => vi.advanceTimersByTime(3000));
    fireEvent.click(screen.getByRole('button', { name: 'Italic' }));
    expect(screen.getByRole('group', { name: 'Writing suggestions' })).toBeInTheDocument();
    vi.useRealTimers();
  });
});

describe('sharing', () => {
  test('from a card: its Created, the stored account; the entry is registered and Copy writes the clipboard', async () => {
    record('get', '/api/tarvel/webapp/get_notes', () => HttpResponse.json({ Notes: NOTES }));
    const sent = record('post', '/api/create_document_share_id', () => HttpResponse.json({ DocumentShareID: 'sh-1' }));
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    renderTool();
    const card = await screen.findByRole('button', { name: 'Plan' });
    fireEvent.click(within(card.closest('.group') as HTMLElement).getByRole('button', { name: 'Share Document' }));
    const link = await screen.findByDisplayValue(/\/zandel\/share_doc\/sh-1$/);
    expect(sent).toEqual([
      {
        headers: { 'content-type': 'application/json', fw: 'yes', 'account-id': STORED_ID },
        body: JSON.stringify({ title: 'Plan', content: PLAN.Content, creation_date: PLAN.Created }),
      },
    ]);
    expect(JSON.parse(localStorage.getItem('shared_documents') ?? '[]')).toEqual([{ id: 'sh-1', title: 'Plan' }]);
    expect(screen.queryByRole('heading', { name: /Document \// })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Copy' }));
    await screen.findByRole('button', { name: 'Copied!' });
    expect(writeText).toHaveBeenCalledWith((link as HTMLInputElement).value);
  });

  test('while editing: the unsaved text, the listed date of that name, and the frame account when none is stored', async () => {
    record('get', '/api/tarvel/webapp/get_notes', () => HttpResponse.json({ Notes: NOTES }));
    const sent = record('post', '/api/create_document_share_id', () => HttpResponse.json({ DocumentShareID: 'sh-2' }));
    renderTool();
    fireEvent.click(await screen.findByRole('button', { name: 'Plan' }));
    fireEvent.click(screen.getByRole('button', { name: 'Edit Document' }));
    fireEvent.change(textArea(), { target: { value: 'unsaved words' } });
    localStorage.removeItem('account_id');
    fireEvent.click(screen.getByRole('button', { name: 'Share' }));
    await screen.findByDisplayValue(/sh-2$/);
    expect(sent[0].headers['account-id']).toBe(FRAME_ID);
    expect(JSON.parse(sent[0].body)).toEqual({ title: 'Plan', content: 'unsaved words', creation_date: PLAN.Created });
  });

  test.each([
    ['a refusal', () => HttpResponse.json({}, { status: 500 }), 'Failed to generate share link'],
    ['an answer without a share id', () => HttpResponse.json({ DocumentShareID: '' }), 'Invalid response format'],
  ])('%s closes the dialog and registers nothing', async (_case, answer, logged) => {
    record('get', '/api/tarvel/webapp/get_notes', () => HttpResponse.json({ Notes: NOTES }));
    record('post', '/api/create_document_share_id', answer);
    renderTool();
    const card = await screen.findByRole('button', { name: 'Plan' });
    fireEvent.click(within(card.closest('.group') as HTMLElement).getByRole('button', { name: 'Share Document' }));
    await waitFor(() => expect(alerts).toEqual(['Could not generate share link. Please try again.']));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(errors[0][0]).toBe('Share error:');
    expect(String(errors[0][1])).toContain(logged);
    expect(JSON.parse(localStorage.getItem('shared_documents') ?? '[]')).toEqual([]);
  });

  test('a share whose dialog was closed before the answer still registers its entry', async () => {
    record('get', '/api/tarvel/webapp/get_notes', () => HttpResponse.json({ Notes: NOTES }));
    let answer: (value: Response) => void = () => undefined;
    server.use(http.post(`${SERVICE}/api/create_document_share_id`, () => new Promise<Response>((resolve) => (answer = resolve))));
    renderTool();
    const card = await screen.findByRole('button', { name: 'Ideas' });
    fireEvent.click(within(card.closest('.group') as HTMLElement).getByRole('button', { name: 'Share Document' }));
    await screen.findByText('Generating a secure link for your document...');
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await act(async () => answer(HttpResponse.json({ DocumentShareID: 'late' })));
    await waitFor(() => expect(JSON.parse(localStorage.getItem('shared_documents') ?? '[]')).toEqual([{ id: 'late', title: 'Ideas' }]));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('image import', () => {
  const picture = () => new File([new Uint8Array(1_572_864)], 'receipt.png', { type: 'image/png' });

  async function chooseFile(file: File) {
    record('get', '/api/tarvel/webapp/get_notes', () => HttpResponse.json({ Notes: NOTES }));
    renderTool();
    await screen.findByRole('button', { name: 'Plan' });
    fireEvent.click(screen.getByRole('button', { name: 'New document' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Upload Image' }));
    const picker = screen.getByLabelText('Image file');
    expect(picker).toHaveAttribute('accept', 'image/*');
    fireEvent.change(picker, { target: { files: [file] } });
  }

  test('uploads the file as part "file" without a Content-Type of its own, saves it, and puts it first', async () => {
    const uploads: { headers: Record<string, string>; body: string }[] = [];
    server.use(
      http.post(`${SERVICE}/api/handle_uploads`, async ({ request }) => {
        const headers = Object.fromEntries(request.headers.entries());
        uploads.push({ headers, body: await request.text() });
        return HttpResponse.json({ Data: [{ Title: 'Receipt', Notes: 'Total: 12' }] });
      }),
    );
    const saves = record('post', '/api/save_note');
    await chooseFile(picture());
    expect(screen.getByText('1.50 MB')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Upload' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(Object.keys(uploads[0].headers).sort()).toEqual(['account-id', 'content-type', 'fw']);
    expect(uploads[0].headers['account-id']).toBe(STORED_ID);
    expect(uploads[0].headers['content-type']).toMatch(/^multipart\/form-data; boundary=/);
    // One part named "file" (its file name and bytes are checked in the browser tests:
    // jsdom's File reaches Node's fetch as an empty, nameless blob).
    expect(uploads[0].body.match(/; name="[^"]*"/g)).toEqual(['; name="file"']);
    expect(saves).toEqual([
      { headers: { 'content-type': 'application/json', fw: 'yes', 'account-id': STORED_ID }, body: JSON.stringify({ NoteName: 'Receipt', NoteContent: 'Total: 12', Source: 'Web' }) },
    ]);
    expect(screen.getAllByRole('button', { name: /^(Receipt|Plan|Ideas)$/ }).map((card) => card.getAttribute('aria-label'))).toEqual(['Receipt', 'Plan', 'Ideas']);
    expect(screen.queryByText('Total: 12')).toBeNull();
  });

  test.each([
    ['a refused upload', () => HttpResponse.json({}, { status: 413 }), null, 'Failed to process photo upload.'],
    ['an empty Data', () => HttpResponse.json({ Data: [] }), null, 'no Data'],
    ['a refused save', () => HttpResponse.json({ Data: [{ Title: 'T', Notes: 'N' }] }), 500, 'Save note failed! Status: 500'],
  ])('%s keeps the dialog and the file and says so', async (_case, uploadAnswer, saveStatus, logged) => {
    server.use(http.post(`${SERVICE}/api/handle_uploads`, uploadAnswer));
    record('post', '/api/save_note', () => HttpResponse.json({}, { status: saveStatus ?? 200 }));
    await chooseFile(picture());
    fireEvent.click(screen.getByRole('button', { name: 'Upload' }));
    await waitFor(() => expect(alerts).toEqual(['Failed to process photo upload. Please try again.']));
    expect(screen.getByText('receipt.png')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Upload' })).toBeEnabled();
    expect(errors[0][0]).toBe('Error processing photo upload:');
    expect(String(errors[0][1])).toContain(logged);
    expect(screen.getAllByRole('button', { name: /^(Plan|Ideas|T)$/ })).toHaveLength(2);
  });

  test('a dropped file of any type becomes the chosen file', async () => {
    await chooseFile(picture());
    fireEvent.click(screen.getByRole('button', { name: 'Remove' }));
    const notes = new File(['x'], 'notes.txt', { type: 'text/plain' });
    fireEvent.drop(screen.getByTestId('drop-zone'), { dataTransfer: { files: [notes] } });
    expect(screen.getByText('notes.txt')).toBeInTheDocument();
  });
});

test('answers that arrive after the view is left are dropped quietly', async () => {
  let answer: (value: Response) => void = () => undefined;
  server.use(http.get(`${SERVICE}/api/tarvel/webapp/get_notes`, () => new Promise<Response>((resolve) => (answer = resolve))));
  const { unmount } = renderTool();
  await screen.findByText('Loading documents...');
  unmount();
  await act(async () => answer(HttpResponse.error() as Response));
  await new Promise((resolve) => setTimeout(resolve, 20));
  expect(errors).toEqual([]);
  expect(alerts).toEqual([]);
});
