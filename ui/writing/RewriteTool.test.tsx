import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { HttpResponse } from 'msw';
import { RewriteTool } from './RewriteTool';
import { answer } from './testing/serviceLog';

// The PDF reader has its own tests on real PDFs; here only which files reach it matters.
const extractPdfText = vi.hoisted(() => vi.fn(async (_file: Blob) => 'text of the PDF\n'));
vi.mock('./pdf/extractPdfText', () => ({ extractPdfText }));

const NOTES = [
  { Name: 'Plan', Content: 'first plan', Created: '2025-01-01' },
  { Name: 'Empty', Content: '', Created: '2025-01-02' },
  { Name: 'Plan', Content: 'second plan', Created: '2025-01-03' },
];

let alerts: string[];

beforeEach(() => {
  alerts = [];
  vi.spyOn(window, 'alert').mockImplementation((text) => void alerts.push(String(text)));
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'log').mockImplementation(() => {});
  localStorage.setItem('account_id', 'stored-acct');
});

function renderTool() {
  const onBack = vi.fn();
  render(<RewriteTool accountID="frame-acct" setActiveTab={vi.fn()} onBack={onBack} />);
  return { onBack, user: userEvent.setup() };
}

const button = (name: string) => screen.getByRole('button', { name });

describe('Rephra', () => {
  it('loads the document list with the stored identifier', async () => {
    const lists = answer('get', '/api/tarvel/webapp/get_notes', { Notes: NOTES });
    renderTool();
    await waitFor(() => expect(lists).toHaveLength(1));
    expect(lists[0].headers).toEqual({ 'content-type': 'application/json', fw: 'yes', 'account-id': 'stored-acct' });
    expect(lists[0].body).toBe('');
  });

  it('sends no list request without a stored identifier', async () => {
    localStorage.removeItem('account_id');
    const lists = answer('get', '/api/tarvel/webapp/get_notes', { Notes: NOTES });
    renderTool();
    await waitFor(() => expect(console.error).toHaveBeenCalledWith('Error fetching notes:', new Error('No Account ID')));
    expect(lists).toHaveLength(0);
  });

  it('rewrites pasted text exactly as typed and keeps it after "Done"', async () => {
    answer('get', '/api/tarvel/webapp/get_notes', { Notes: [] });
    const rewrites = answer('post', '/api/quick_rewrite_jr', { EntireNewEssay: '# New\n\nThe **rewritten** text.' });
    const { user } = renderTool();
    await user.click(button('Paste Text'));
    expect(screen.getByText('Enter text below to rewrite.')).toBeInTheDocument();
    const field = screen.getByLabelText('Paste your text content');
    await user.type(field, '   ');
    expect(button('Submit Text')).toBeDisabled();
    await user.type(field, 'hello  ');
    await user.click(button('Submit Text'));

    expect(await screen.findByRole('heading', { name: 'New' })).toBeInTheDocument();
    expect(rewrites).toHaveLength(1);
    expect(rewrites[0].headers).toEqual({ 'content-type': 'application/json', fw: 'yes', 'account-id': 'frame-acct' });
    expect(JSON.parse(rewrites[0].body)).toEqual({ essay: '   hello  ' });
    expect(screen.getByText('Enter text below to rewrite.')).toBeInTheDocument();

    await user.click(button('Done'));
    expect(screen.getByText('Rewrite any piece of text, file, or document.')).toBeInTheDocument();
    await user.click(button('Paste Text'));
    expect(screen.getByLabelText('Paste your text content')).toHaveValue('   hello  ');
  });

  it.each([
    ['a refusal', () => new HttpResponse(null, { status: 500 })],
    ['an answer that is not JSON', () => new HttpResponse('oops', { status: 200 })],
    ['an answer without the rewritten text', () => HttpResponse.json({ Other: 1 })],
  ])('keeps the paste screen and its text after %s', async (_case, reply) => {
    answer('get', '/api/tarvel/webapp/get_notes', { Notes: [] });
    answer('post', '/api/quick_rewrite_jr', reply);
    const { user } = renderTool();
    await user.click(button('Paste Text'));
    await user.type(screen.getByLabelText('Paste your text content'), 'keep me');
    await user.click(button('Submit Text'));
    await waitFor(() => expect(alerts).toEqual(['Something went wrong rewriting.']));
    expect(screen.getByLabelText('Paste your text content')).toHaveValue('keep me');
    expect(screen.getByText('Enter text below to rewrite.')).toBeInTheDocument();
  });

  it('highlights every row of the chosen name and sends the first one\'s content', async () => {
    answer('get', '/api/tarvel/webapp/get_notes', { Notes: NOTES });
    const rewrites = answer('post', '/api/quick_rewrite_jr', { EntireNewEssay: 'done' });
    const { user } = renderTool();
    await user.click(button('Select Document'));
    const rows = await within(screen.getByRole('list', { name: 'Documents' })).findAllByRole('button');
    expect(rows.map((row) => row.textContent)).toEqual(['PlanNotara Document', 'EmptyNotara Document', 'PlanNotara Document']);
    expect(button('Submit Selection')).toBeDisabled();

    await user.click(rows[2]);
    expect(rows.map((row) => row.getAttribute('aria-pressed'))).toEqual(['true', 'false', 'true']);
    await user.click(rows[0]);
    expect(rows.map((row) => row.getAttribute('aria-pressed'))).toEqual(['false', 'false', 'false']);
    await user.click(rows[0]);
    await user.click(button('Submit Selection'));
    await screen.findByText('done');
    expect(JSON.parse(rewrites[0].body)).toEqual({ essay: 'first plan' });
  });

  it('says "Document content not found." for an empty document and sends nothing', async () => {
    answer('get', '/api/tarvel/webapp/get_notes', { Notes: NOTES });
    const rewrites = answer('post', '/api/quick_rewrite_jr', { EntireNewEssay: 'done' });
    const { user } = renderTool();
    await user.click(button('Select Document'));
    await user.click(await screen.findByRole('button', { name: /^Empty/ }));
    await user.click(button('Submit Selection'));
    expect(alerts).toEqual(['Document content not found.']);
    expect(rewrites).toHaveLength(0);
    expect(screen.getByText('Choose a document')).toBeInTheDocument();
  });

  it.each([
    ['notes.txt', 'plain text, käse\n', 'plain text, käse\n', false],
    ['REPORT.PDF', 'read as text', 'read as text', false],
    ['scan.pdf.txt', 'ignored', 'text of the PDF\n', true],
  ])('sends the text of %s', async (name, content, sent, throughPdfReader) => {
    answer('get', '/api/tarvel/webapp/get_notes', { Notes: [] });
    const rewrites = answer('post', '/api/quick_rewrite_jr', { EntireNewEssay: 'done' });
    const { user } = renderTool();
    await user.click(button('Upload File'));
    expect(button('Submit File')).toBeDisabled();
    await user.upload(screen.getByTestId('file-picker'), new File([content], name));
    expect(screen.getByText(name)).toBeInTheDocument();
    await user.click(button('Submit File'));
    await screen.findByText('done');
    expect(JSON.parse(rewrites[0].body)).toEqual({ essay: sent });
    expect(extractPdfText).toHaveBeenCalledTimes(throughPdfReader ? 1 : 0);
  });

  it('says "Could not read the file." when the PDF cannot be read, keeping the file', async () => {
    answer('get', '/api/tarvel/webapp/get_notes', { Notes: [] });
    const rewrites = answer('post', '/api/quick_rewrite_jr', { EntireNewEssay: 'done' });
    extractPdfText.mockRejectedValueOnce(new Error('Invalid PDF structure.'));
    const { user } = renderTool();
    await user.click(button('Upload File'));
    await user.upload(screen.getByTestId('file-picker'), new File(['%PDF-broken'], 'broken.pdf'));
    await user.click(button('Submit File'));
    await waitFor(() => expect(alerts).toEqual(['Could not read the file.']));
    expect(console.error).toHaveBeenCalledWith('Error reading file', new Error('Invalid PDF structure.'));
    expect(rewrites).toHaveLength(0);
    expect(screen.getByText('broken.pdf')).toBeInTheDocument();
  });

  it('shows the file size and clears the file with the cross and with "Back"', async () => {
    answer('get', '/api/tarvel/webapp/get_notes', { Notes: [] });
    const { user } = renderTool();
    await user.click(button('Upload File'));
    await user.upload(screen.getByTestId('file-picker'), new File(['x'.repeat(1536)], 'a.txt'));
    expect(screen.getByText('1.50 KB')).toBeInTheDocument();
    await user.click(button('Remove file'));
    expect(screen.getByText('Click to upload document')).toBeInTheDocument();
    await user.upload(screen.getByTestId('file-picker'), new File(['x'], 'a.txt'));
    await user.click(button('Back'));
    await user.click(button('Upload File'));
    expect(screen.getByText('Click to upload document')).toBeInTheDocument();
  });

  it('copies the result and reads "Copied" until "Done"', async () => {
    answer('get', '/api/tarvel/webapp/get_notes', { Notes: [] });
    answer('post', '/api/quick_rewrite_jr', { EntireNewEssay: 'Copy **me**' });
    const { user } = renderTool();
    // After user-event's setup, which puts a clipboard of its own in place.
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText } });
    await user.click(button('Paste Text'));
    await user.type(screen.getByLabelText('Paste your text content'), 'x');
    await user.click(button('Submit Text'));
    await user.click(await screen.findByRole('button', { name: 'Copy Text' }));
    expect(writeText).toHaveBeenCalledWith('Copy **me**');
    expect(button('Copied')).toBeDisabled();
    await user.click(button('Done'));
    await user.click(button('Paste Text'));
    await user.click(button('Submit Text'));
    expect(await screen.findByRole('button', { name: 'Copy Text' })).toBeEnabled();
  });

  it('drops the answer of a view that was left, failure included', async () => {
    answer('get', '/api/tarvel/webapp/get_notes', { Notes: [] });
    let finish: (response: Response) => void = () => {};
    answer('post', '/api/quick_rewrite_jr', () => new Promise<Response>((resolve) => (finish = resolve)));
    const { user } = renderTool();
    await user.click(button('Paste Text'));
    await user.type(screen.getByLabelText('Paste your text content'), 'x');
    await user.click(button('Submit Text'));
    await screen.findByText('Rewriting Content');
    cleanup();
    await act(async () => finish(new HttpResponse(null, { status: 500 })));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(alerts).toEqual([]);
    expect(console.error).not.toHaveBeenCalledWith('Error rewriting:', expect.anything());
  });

  it('shows the processing screen while the rewrite is under way', async () => {
    answer('get', '/api/tarvel/webapp/get_notes', { Notes: [] });
    let finish: (response: Response) => void = () => {};
    answer('post', '/api/quick_rewrite_jr', () => new Promise<Response>((resolve) => (finish = resolve)));
    const { user } = renderTool();
    await user.click(button('Paste Text'));
    await user.type(screen.getByLabelText('Paste your text content'), 'x');
    await user.click(button('Submit Text'));
    expect(await screen.findByText('Rewriting Content')).toBeInTheDocument();
    expect(screen.getByText('Analyzing structure and improving flow...')).toBeInTheDocument();
    expect(screen.getByText('Please wait while we process your request.')).toBeInTheDocument();
    await act(async () => finish(HttpResponse.json({ EntireNewEssay: 'after' })));
    expect(await screen.findByText('after')).toBeInTheDocument();
  });
});
