import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { HttpResponse } from 'msw';
import { settings } from '../foundation/platform';
import { HubTool } from './HubTool';
import { allowForBusyMachine, collectMessages, recordService } from './hubTestKit';

allowForBusyMachine();

const stocks = [
  { Symbol: 'AAPL', Price: '189.845', Change: '1.2', ChangePercent: '0.65%', Open: '123.456', High: '2.675', Low: '7', PrevClose: '1.005' },
  { Symbol: 'TSLA', Price: '172.1', Change: '-3.4', ChangePercent: '-1.94%', Open: 'n/a', High: '-1.005', Low: '170', PrevClose: '175.5' },
];

function renderHub(setActiveTab = vi.fn()) {
  render(<HubTool accountID="acc-7" setActiveTab={setActiveTab} onBack={vi.fn()} />);
  return setActiveTab;
}

test('lists the stocks once with only the fw header, and keeps list and calculator across a tool visit', async () => {
  const sent = recordService({ 'GET /api/vizora/get_stock_info': () => HttpResponse.json({ StockInfo: stocks }) });
  const user = userEvent.setup();
  renderHub();

  const cards = await screen.findAllByTestId('stock-card', {}, { timeout: 5000 });
  expect(sent).toHaveLength(1);
  expect(sent[0]!.headers).toEqual({ fw: 'yes' });
  expect(sent[0]!.text).toBeNull();

  expect(cards.map((card) => within(card).getByRole('img').getAttribute('alt'))).toEqual(['AAPL logo', 'TSLA logo']);
  const [apple, tesla] = cards as [HTMLElement, HTMLElement];
  expect(within(apple).getByTestId('change-percent')).toHaveTextContent('+0.65%');
  expect(within(apple).getByTestId('change-percent')).toHaveClass('text-green-500');
  expect(within(tesla).getByTestId('change-percent')).toHaveTextContent(/^-1\.94%$/);
  expect(within(tesla).getByTestId('change-percent')).toHaveClass('text-red-500');
  expect(apple).toHaveTextContent('Open123.46High2.68Low7.00Prev: 1.01');
  expect(tesla).toHaveTextContent('Open--High-1.01Low170.00Prev: 175.50');

  await user.type(screen.getByLabelText('Calculator'), '3,5*2');
  // The first evaluation waits for the evaluator to load.
  await waitFor(() => expect(screen.getByTestId('calculator-result')).toHaveTextContent('= 7'), { timeout: 10000 });

  await user.click(screen.getByRole('button', { name: /^TOOL\s*Understand/ }));
  await user.click(screen.getByRole('button', { name: 'BACK' }));
  await user.click(screen.getByRole('button', { name: /^TOOL\s*Compare/ }));
  await user.click(screen.getByRole('button', { name: 'BACK' }));
  expect(screen.getByLabelText('Calculator')).toHaveValue('3,5*2');
  expect(screen.getByTestId('calculator-result')).toHaveTextContent('= 7');
  expect(screen.getAllByTestId('stock-card')).toHaveLength(2);
  expect(sent).toHaveLength(1);
}, 30000);

test('a stock card opens the stock comparison for that stock, and BACK returns home', async () => {
  recordService({ 'GET /api/vizora/get_stock_info': () => HttpResponse.json({ StockInfo: stocks }) });
  const user = userEvent.setup();
  renderHub();
  const tesla = (await screen.findAllByTestId('stock-card', {}, { timeout: 5000 }))[1]!;
  await user.click(within(tesla).getByRole('button', { name: 'Compare' }));
  expect((await screen.findByText('Selected Asset', {}, { timeout: 5000 })).parentElement).toHaveTextContent('TSLA$172.10-1.94%');
  await user.click(screen.getByRole('button', { name: 'BACK' }));
  expect(screen.getByText('Investing?')).toBeInTheDocument();
});

test.each([
  ['a refused list', () => new HttpResponse(null, { status: 503 }), 'Error: There was an error loading stock information.'],
  ['a body that is not JSON', () => new HttpResponse('<html>', { status: 200 }), /^SyntaxError/],
  ['a missing StockInfo', () => HttpResponse.json({}), 'Error: The answer has no StockInfo list.'],
  ['no connection', () => HttpResponse.error(), /^TypeError/],
])('%s shows one message and no cards', async (_what, answer, message) => {
  const messages = collectMessages();
  recordService({ 'GET /api/vizora/get_stock_info': answer });
  renderHub();
  await waitFor(() => expect(messages).toHaveLength(1));
  expect(messages[0]).toMatch(message);
  expect(screen.getByText('Investing?')).toBeInTheDocument();
  expect(screen.queryAllByTestId('stock-card')).toHaveLength(0);
});

test('"Back to Dashboard" makes Home the active tab', async () => {
  recordService({ 'GET /api/vizora/get_stock_info': () => HttpResponse.json({ StockInfo: [] }) });
  const setActiveTab = renderHub();
  await userEvent.setup().click(screen.getByRole('button', { name: 'Back to Dashboard' }));
  expect(setActiveTab).toHaveBeenCalledWith('Home');
});

test('a stock logo falls back once, and a new ticker tries its own image again', async () => {
  const { StockLogo } = await import('./stocks/StockLogo');
  const { rerender } = render(<StockLogo ticker="ZZZZ" />);
  const image = screen.getByRole('img', { name: 'ZZZZ logo' });
  expect(image).toHaveAttribute('src', `${settings.stockLogoBaseUrl}ZZZZ.png`);
  image.dispatchEvent(new Event('error'));
  await waitFor(() => expect(image).toHaveAttribute('src', settings.stockLogoFallback));
  rerender(<StockLogo ticker="MSFT" />);
  expect(screen.getByRole('img', { name: 'MSFT logo' })).toHaveAttribute('src', `${settings.stockLogoBaseUrl}MSFT.png`);
});
