import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { HttpResponse } from 'msw';
import { ProofreadTool } from './ProofreadTool';
import { answer } from './testing/serviceLog';

let alerts: string[];

beforeEach(() => {
  alerts = [];
  vi.spyOn(window, 'alert').mockImplementation((text) => void alerts.push(String(text)));
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

const tool = (accountID: string) => <ProofreadTool accountID={accountID} setActiveTab={vi.fn()} onBack={vi.fn()} />;
const button = (name: string) => screen.getByRole('button', { name });

async function proofreadPasted(text: string) {
  const user = userEvent.setup();
  await user.click(button('Paste Text'));
  expect(screen.getByText('Enter text below to proofread.')).toBeInTheDocument();
  await user.type(screen.getByLabelText('Paste your text content'), text);
  await user.click(button('Proofread Text'));
  return user;
}

describe('Lintra document list', () => {
  it('uses the stored identifier first and loads again when the frame\'s identifier changes', async () => {
    localStorage.setItem('account_id', 'stored-acct');
    const lists = answer('get', '/api/tarvel/webapp/get_notes', { Notes: [] });
    const { rerender } = render(tool('frame-1'));
    await waitFor(() => expect(lists).toHaveLength(1));
    rerender(tool('frame-1'));
    rerender(tool('frame-2'));
    await waitFor(() => expect(lists).toHaveLength(2));
    expect(lists.map((request) => request.headers)).toEqual([
      { 'content-type': 'application/json', fw: 'yes', 'account-id': 'stored-acct' },
      { 'content-type': 'application/json', fw: 'yes', 'account-id': 'stored-acct' },
    ]);
  });

  it('falls back to the frame\'s identifier, and sends nothing without either', async () => {
    const lists = answer('get', '/api/tarvel/webapp/get_notes', { Notes: [{ Name: 'Essay', Content: 'text', Created: '' }] });
    const { rerender } = render(tool(''));
    await waitFor(() => expect(console.error).toHaveBeenCalledWith('Error fetching notes:', new Error('No Account ID')));
    expect(lists).toHaveLength(0);
    rerender(tool('frame-acct'));
    await waitFor(() => expect(lists).toHaveLength(1));
    expect(lists[0].headers['account-id']).toBe('frame-acct');
    await userEvent.click(button('Select Document'));
    expect(await screen.findByText('Essay')).toBeInTheDocument();
  });
});

describe('Lintra review', () => {
  beforeEach(() => {
    localStorage.setItem('account_id', 'stored-acct');
    answer('get', '/api/tarvel/webapp/get_notes', { Notes: [] });
  });

  it('sends the text and shows the categories in order, numbered by position', async () => {
    const proofs = answer('post', '/api/quick_proof', {
      ordered_keys: ['Missing', 'Grammar', 'Clarity', 'Tone'],
      Grammar: { Grade: 'B+', ExplanationOfGrade: '### Notes\n\n- **one** issue\n- `code`' },
      Clarity: { Grade: 0, ExplanationOfGrade: 'Plain.' },
      Tone: { Grade: '', ExplanationOfGrade: 'Calm.' },
    });
    render(tool('frame-acct'));
    const user = await proofreadPasted(' Teh text ');

    const cards = await screen.findAllByTestId('review-card');
    expect(proofs[0].headers).toEqual({ 'content-type': 'application/json', fw: 'yes', 'account-id': 'frame-acct' });
    expect(JSON.parse(proofs[0].body)).toEqual({ essay: ' Teh text ' });
    expect(screen.getByText('Review the proofread analysis.')).toBeInTheDocument();
    expect(cards.map((card) => within(card).getByTestId('card-number').textContent)).toEqual(['02', '03', '04']);
    expect(cards.map((card) => within(card).getByRole('heading', { level: 2 }).textContent)).toEqual(['Grammar', 'Clarity', 'Tone']);
    expect(within(cards[0]).getByTestId('score')).toHaveTextContent('ScoreB+');
    expect(within(cards[1]).queryByTestId('score')).toBeNull();
    expect(within(cards[2]).queryByTestId('score')).toBeNull();
    expect(within(cards[0]).getByRole('heading', { level: 3 })).toHaveTextContent('Notes');
    expect(within(cards[0]).getByText('one').tagName).toBe('STRONG');

    await user.click(button('Done'));
    expect(screen.getByText('Proofread, and/or rewrite, any piece of text, file, or document.')).toBeInTheDocument();
    await user.click(button('Paste Text'));
    expect(screen.getByLabelText('Paste your text content')).toHaveValue(' Teh text ');
  });

  it('shows only "Done" for an empty category list', async () => {
    answer('post', '/api/quick_proof', { ordered_keys: [] });
    render(tool('frame-acct'));
    await proofreadPasted('text');
    expect(await screen.findByRole('button', { name: 'Done' })).toBeInTheDocument();
    expect(screen.queryAllByTestId('review-card')).toHaveLength(0);
  });

  it.each([
    ['ordered_keys as a text', () => HttpResponse.json({ ordered_keys: 'Grammar', Grammar: { Grade: 'A' } }), 'Invalid response format: missing ordered_keys'],
    ['a refusal', () => new HttpResponse(null, { status: 402 }), 'API Response not OK'],
    ['a dropped connection', () => HttpResponse.error(), 'Failed to fetch'],
  ])('refuses %s and keeps the paste screen', async (_case, reply, logged) => {
    answer('post', '/api/quick_proof', reply);
    render(tool('frame-acct'));
    await proofreadPasted('keep me');
    await waitFor(() => expect(alerts).toEqual(['Something went wrong proofreading. Try again.']));
    expect(console.error).toHaveBeenCalledWith('Error proofreading:', expect.objectContaining({ message: expect.stringContaining(logged) }));
    expect(screen.getByLabelText('Paste your text content')).toHaveValue('keep me');
  });
});
