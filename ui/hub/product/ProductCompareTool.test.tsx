import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { HttpResponse } from 'msw';
import * as platform from '../../foundation/platform';
import { allowForBusyMachine, collectMessages, recordService } from '../hubTestKit';
import { ProductCompareTool } from './ProductCompareTool';

allowForBusyMachine();

const alternatives = [
  { AlternativeName: 'Budget Kettle', AlternativePrice: '19.99', Explanation: 'Same capacity.', Link: 'https://shop.example.com/k' },
  { AlternativeName: 'Plain Kettle', AlternativePrice: '9.50', Explanation: 'No link.', Link: '' },
];

function picture(name = 'kettle.png', bytes = 1_572_864) {
  return new File([new Uint8Array(bytes)], name, { type: 'image/png' });
}

let created: string[];
let revoked: string[];
beforeEach(() => {
  created = [];
  revoked = [];
  let next = 0;
  URL.createObjectURL = vi.fn(() => {
    const url = `blob:preview-${(next += 1)}`;
    created.push(url);
    return url;
  });
  URL.revokeObjectURL = vi.fn((url: string) => void revoked.push(url));
});

const renderTool = () => render(<ProductCompareTool accountID="acc-9" />);
const picker = () => screen.getByTestId('picture-picker') as HTMLInputElement;

describe('by name or link', () => {
  test.each([
    ['Product Name', '/api/vizora/name/compare_product', { name: ' Sony WH-1000XM5' }],
    ['Paste Link', '/api/vizora/link/compare_product', { link: ' https://shop.example.com/p/1' }],
  ])('%s sends the typed text as a JSON text body and shows the alternatives', async (row, path, body) => {
    const sent = recordService({ [`POST ${path}`]: () => HttpResponse.json({ Alternatives: alternatives }) });
    const user = userEvent.setup();
    renderTool();
    await user.click(screen.getByRole('button', { name: new RegExp(row) }));
    const analyse = screen.getByRole('button', { name: /ANALYZE DETAILS/ });
    expect(analyse).toBeDisabled();
    const typed = Object.values(body)[0]!;
    await user.type(screen.getByRole('textbox'), typed);
    await user.keyboard('{Enter}');
    expect(sent).toHaveLength(0);
    await user.click(analyse);

    await screen.findByText('Results');
    expect(sent).toHaveLength(1);
    expect(sent[0]!.headers).toEqual({ fw: 'yes', 'account-id': 'acc-9', 'content-type': 'text/plain;charset=UTF-8' });
    expect(JSON.parse(sent[0]!.text!)).toEqual(body);
    expect(screen.getByText('PRODUCT')).toBeInTheDocument();
    expect(screen.getByTestId('detected-product')).toHaveTextContent(typed.trim());
    expect(screen.queryByText(/^\$/, { selector: 'p' })).toBeNull();
    const cards = screen.getAllByTestId('alternative');
    expect(cards.map((card) => card.textContent?.trim())).toEqual([
      'Budget Kettle$19.99Same capacity.VIEW DEAL',
      'Plain Kettle$9.50No link.',
    ]);
  });

  test.each([
    ['a refused request with a JSON body', () => HttpResponse.json({ Error: 'x' }, { status: 500 }), false],
    ['a refused request whose body is not JSON', () => new HttpResponse('oops', { status: 502 }), true],
    ['no connection', () => HttpResponse.error(), false],
    ['a success that is not JSON', () => new HttpResponse('<html>'), false],
  ])('%s: "Failed to compare. Try again." and the text stays', async (_what, answer, logsReading) => {
    const messages = collectMessages();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    recordService({ 'POST /api/vizora/name/compare_product': answer });
    const user = userEvent.setup();
    renderTool();
    await user.click(screen.getByRole('button', { name: /Product Name/ }));
    await user.type(screen.getByRole('textbox'), 'Kettle');
    await user.click(screen.getByRole('button', { name: /ANALYZE DETAILS/ }));
    await waitFor(() => expect(messages).toEqual(['Failed to compare. Try again.']));
    expect(screen.getByRole('textbox')).toHaveValue('Kettle');
    expect(screen.getByRole('button', { name: /ANALYZE DETAILS/ })).toBeEnabled();
    const readingLogged = errors.mock.calls.some(([prefix]) => prefix === 'ERROR: Failed to get data after request failed:');
    expect(readingLogged).toBe(logsReading);
  });
});

describe('by picture', () => {
  test('uploads the chosen file under "file" and shows the detected product', async () => {
    const sent = recordService({
      'POST /api/vizora/image/compare_product': () =>
        HttpResponse.json({ ProductDetected: 'Electric Kettle', PresumptivePrice: '39.99', ProductLink: 'x', Alternatives: alternatives }),
    });
    const openLink = vi.spyOn(platform, 'openInSystemBrowser').mockResolvedValue();
    // jsdom's files do not survive Node's own multipart encoder: look at the form as handed to fetch.
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    const user = userEvent.setup();
    renderTool();
    await user.click(screen.getByRole('button', { name: /Upload Picture/ }));
    await user.upload(picker(), picture());
    expect(screen.getByText('kettle.png')).toBeInTheDocument();
    expect(screen.getByText('1.50 MB')).toBeInTheDocument();
    expect(screen.getByRole('img', { name: 'Chosen product' })).toHaveAttribute('src', 'blob:preview-1');

    await user.click(screen.getByRole('button', { name: /SCAN PRODUCT/ }));
    await screen.findByText('Results');
    expect(sent[0]!.headers).toMatchObject({ fw: 'yes', 'account-id': 'acc-9' });
    expect(Object.keys(sent[0]!.headers).sort()).toEqual(['account-id', 'content-type', 'fw']);
    const form = fetchSpy.mock.calls[0]![1]!.body as FormData;
    expect([...form.keys()]).toEqual(['file']);
    const file = form.get('file') as File;
    expect([file.name, file.type, file.size]).toEqual(['kettle.png', 'image/png', 1_572_864]);
    expect(screen.getByText('DETECTED')).toBeInTheDocument();
    expect(screen.getByText('$39.99')).toBeInTheDocument();

    await user.click(within(screen.getAllByTestId('alternative')[0]!).getByRole('link', { name: /VIEW DEAL/ }));
    expect(openLink).toHaveBeenCalledWith('https://shop.example.com/k');
  });

  test('empty answers show "Unknown Item", "$0.00" and "No alternatives found."', async () => {
    recordService({ 'POST /api/vizora/image/compare_product': () => HttpResponse.json({ ProductDetected: '', PresumptivePrice: '' }) });
    const user = userEvent.setup();
    renderTool();
    await user.click(screen.getByRole('button', { name: /Upload Picture/ }));
    await user.upload(picker(), picture());
    await user.click(screen.getByRole('button', { name: /SCAN PRODUCT/ }));
    await screen.findByText('Unknown Item');
    expect(screen.getByText('$0.00')).toBeInTheDocument();
    expect(screen.getByText('No alternatives found.')).toBeInTheDocument();
  });

  test('a failed upload keeps the picture for another try', async () => {
    const messages = collectMessages();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    recordService({ 'POST /api/vizora/image/compare_product': () => new HttpResponse(null, { status: 500 }) });
    const user = userEvent.setup();
    renderTool();
    await user.click(screen.getByRole('button', { name: /Upload Picture/ }));
    await user.upload(picker(), picture());
    await user.click(screen.getByRole('button', { name: /SCAN PRODUCT/ }));
    await waitFor(() => expect(messages).toEqual(['Upload failed. Ensure backend is running.']));
    expect(screen.getByRole('button', { name: /SCAN PRODUCT/ })).toBeEnabled();
    expect(screen.getByText('kettle.png')).toBeInTheDocument();
  });

  test('a cancelled picker changes nothing; replacing and resetting release the previews; the same file counts again', async () => {
    const user = userEvent.setup();
    renderTool();
    await user.click(screen.getByRole('button', { name: /Upload Picture/ }));
    await user.upload(picker(), []);
    expect(screen.getByText('Select Input Method')).toBeInTheDocument();

    const first = picture('a.png');
    await user.upload(picker(), first);
    await user.click(screen.getByRole('button', { name: 'Select a different image' }));
    await user.upload(picker(), picture('b.png', 2048));
    expect(screen.getByText('b.png')).toBeInTheDocument();
    expect(screen.getByText('0.00 MB')).toBeInTheDocument();
    expect(revoked).toEqual(['blob:preview-1']);

    await user.click(screen.getByRole('button', { name: 'CANCEL' }));
    expect(revoked).toEqual(['blob:preview-1', 'blob:preview-2']);
    expect(picker().value).toBe('');
    await user.click(screen.getByRole('button', { name: /Upload Picture/ }));
    await user.upload(picker(), first);
    expect(screen.getByText('a.png')).toBeInTheDocument();
    expect(created).toEqual(['blob:preview-1', 'blob:preview-2', 'blob:preview-3']);
  });
});
