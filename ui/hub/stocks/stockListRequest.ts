// The hub's stock list: one request with only the `fw` header.
import { FW, answerObject, endpoints, serviceRequest } from '../../foundation/api';
import { stockQuoteFrom, type StockQuote } from './stockQuote';

/** Fetches the listed stocks in display order; throws with the text to show on failure. */
export async function fetchStockList(): Promise<StockQuote[]> {
  const outcome = await serviceRequest(endpoints.stockInfo, { headers: { ...FW } });
  if (outcome.kind === 'refused') throw new Error('There was an error loading stock information.');
  if (outcome.kind === 'failed') throw outcome.error;
  const stockInfo = answerObject(outcome.body)?.StockInfo;
  if (!Array.isArray(stockInfo)) throw new Error('The answer has no StockInfo list.');
  return stockInfo.map(stockQuoteFrom);
}
