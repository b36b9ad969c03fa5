import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { HttpResponse } from 'msw';
import type { StockQuote } from '../stocks/stockQuote';
import { allowForBusyMachine, recordService } from '../hubTestKit';
import { DISCLAIMERS } from './disclaimers';
import { StockCompareTool } from './StockCompareTool';

allowForBusyMachine();

const base: StockQuote = {
  symbol: 'TSLA',
  price: '172.105',
  change: '-3.4',
  changePercent: '-1.2%',
  open: '1',
  high: '1',
  low: '1',
  prevClose: '1',
};

const comparison = {
  $TSLA_COMPARISON: { Pros: ['Fast growth'], Cons: ['Volatile', 'Pricey'] },
  $AAPL_COMPARISON: { Pros: ['Cash'] },
  RecommendedShortTerm: 'AAPL',
  ReasonForShortTermRecommendation: 'Steadier.',
  RecommendedLongTerm: 'TSLA',
  ReasonForLongTermRecommendation: 'Room to grow.',
};

const renderTool = () => render(<StockCompareTool baseStock={base} accountID="acc-5" />);
const field = () => screen.getByLabelText('Ticker to compare');

test('the base stock, the typed ticker in capitals (at most 5), and its logo from the third character', async () => {
  const user = userEvent.setup();
  renderTool();
  expect(screen.getByTestId('base-change')).toHaveTextContent(/^-1\.2%$/);
  expect(screen.getByTestId('base-change')).toHaveClass('text-red-400');
  expect(screen.getByLabelText('falling')).toBeInTheDocument();
  expect(screen.getByText('$172.11')).toBeInTheDocument();
  expect(field()).toHaveFocus();
  expect(screen.getByText('TYPE SYMBOL')).toBeInTheDocument();
  expect(screen.getByRole('button', { name: /INITIATE ANALYSIS/ })).toBeDisabled();

  await user.type(field(), 'aa');
  expect(field()).toHaveValue('AA');
  expect(screen.getByTestId('ticker-placeholder')).toBeInTheDocument();
  await user.type(field(), 'plxyz');
  expect(field()).toHaveValue('AAPLX');
  expect(screen.getByRole('img', { name: 'AAPLX logo' })).toBeInTheDocument();
  expect(screen.queryByText('TYPE SYMBOL')).toBeNull();
});

test('sends both tickers as a JSON text body and shows outlooks, lists and both disclaimers', async () => {
  let answer!: () => void;
  const answered = new Promise<void>((resolve) => (answer = resolve));
  const sent = recordService({
    'POST /api/vizora/compare_stocks': async () => {
      await answered;
      return HttpResponse.json(comparison);
    },
  });
  const user = userEvent.setup();
  renderTool();
  await user.type(field(), 'aapl');
  await user.click(screen.getByRole('button', { name: /INITIATE ANALYSIS/ }));
  expect(screen.getByText('Processing Data')).toBeInTheDocument();
  expect(screen.getByText('Analyzing: TSLA x AAPL')).toBeInTheDocument();
  answer();

  await screen.findByText('Short Term Outlook');
  expect(sent[0]!.headers).toEqual({ fw: 'yes', 'account-id': 'acc-5', 'content-type': 'text/plain;charset=UTF-8' });
  expect(JSON.parse(sent[0]!.text!)).toEqual({ stock_to_compare: 'TSLA', interested_stock: 'AAPL' });
  expect(screen.getByTestId('column-TSLA')).toHaveTextContent('TSLAStrengthsFast growthWeaknessesVolatilePricey');
  expect(screen.getByTestId('column-AAPL')).toHaveTextContent(/^AAPLStrengthsCashWeaknesses$/);
  expect(screen.getByText('Steadier.')).toBeInTheDocument();
  expect(screen.getByText(DISCLAIMERS[0]).nextElementSibling).toHaveTextContent(DISCLAIMERS[1]);
  expect(DISCLAIMERS[0]).toMatch(/^The information presented is for informational and educational purposes only.*any security\.$/);
  expect(DISCLAIMERS[1]).toMatch(/^This analysis is general in nature.*based on this information\.$/);

  await user.click(screen.getByRole('button', { name: 'Start New Comparison' }));
  expect(field()).toHaveValue('');
  expect(screen.getByRole('button', { name: /INITIATE ANALYSIS/ })).toBeDisabled();
  expect(screen.getByText('Selected Asset').parentElement).toHaveTextContent('TSLA');
});

test.each([
  ['no entry for the typed ticker', () => HttpResponse.json({ $TSLA_COMPARISON: { Pros: [], Cons: [] } })],
  ['a body that is not JSON', () => new HttpResponse('nope')],
  ['no connection', () => HttpResponse.error()],
])('%s shows "Error fetching data." without disclaimers', async (_what, answer) => {
  recordService({ 'POST /api/vizora/compare_stocks': answer });
  const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  const user = userEvent.setup();
  renderTool();
  await user.type(field(), 'AAPL');
  await user.click(screen.getByRole('button', { name: /INITIATE ANALYSIS/ }));
  await screen.findByText('Error fetching data.');
  expect(screen.queryByText(DISCLAIMERS[0])).toBeNull();
  expect(screen.queryByText('Short Term Outlook')).toBeNull();
  expect(errors).toHaveBeenCalledWith('Error comparing stocks:', expect.anything());
});

test('a refused comparison waits 2 seconds, then says "Something went wrong."', async () => {
  recordService({ 'POST /api/vizora/compare_stocks': () => HttpResponse.json({}, { status: 500 }) });
  const user = userEvent.setup();
  renderTool();
  await user.type(field(), 'AAPL');
  const started = performance.now();
  await user.click(screen.getByRole('button', { name: /INITIATE ANALYSIS/ }));
  const heading = await screen.findByRole('heading', { level: 2, name: 'Something went wrong.' }, { timeout: 5000 });
  expect(performance.now() - started).toBeGreaterThanOrEqual(1990);
  expect(heading.nextElementSibling).toHaveTextContent('Try again.');
  expect(screen.queryByText(DISCLAIMERS[1])).toBeNull();
});

test('on a narrow window one column shows at a time, switched by ticker', async () => {
  window.matchMedia = vi.fn(() => ({ matches: false, addEventListener: vi.fn(), removeEventListener: vi.fn() })) as unknown as typeof window.matchMedia;
  onTestFinished(() => {
    Reflect.deleteProperty(window, 'matchMedia');
  });
  recordService({ 'POST /api/vizora/compare_stocks': () => HttpResponse.json(comparison) });
  const user = userEvent.setup();
  renderTool();
  await user.type(field(), 'AAPL');
  await user.click(screen.getByRole('button', { name: /INITIATE ANALYSIS/ }));
  await screen.findByText('Deep Dive');
  expect(screen.getByTestId('column-TSLA')).toBeInTheDocument();
  expect(screen.queryByTestId('column-AAPL')).toBeNull();
  await user.click(screen.getByRole('button', { name: 'AAPL', pressed: false }));
  await waitFor(() => expect(screen.queryByTestId('column-TSLA')).toBeNull());
  expect(screen.getByTestId('column-AAPL')).toBeInTheDocument();
});
