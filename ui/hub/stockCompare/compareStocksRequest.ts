// The comparison request and its three outcomes: a record, or one of two failure texts.
import { FW, accountHeader, endpoints, serviceRequest } from '../../foundation/api';
import { logFailure } from '../../foundation/notify';
import { FAILED_TEXT, REFUSED_TEXT, comparisonFrom, type ComparisonOutcome } from './stockComparison';

/** How long a refused comparison waits before it says so. */
export const REFUSED_PAUSE_MS = 2000;

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export async function compareStocks(accountID: string, baseTicker: string, typedTicker: string): Promise<ComparisonOutcome> {
  try {
    const outcome = await serviceRequest(endpoints.compareStocks, {
      headers: { ...FW, ...accountHeader(accountID) },
      body: JSON.stringify({ stock_to_compare: baseTicker, interested_stock: typedTicker }),
    });
    if (outcome.kind === 'refused') {
      await pause(REFUSED_PAUSE_MS);
      return REFUSED_TEXT;
    }
    if (outcome.kind === 'failed') throw outcome.error;
    return comparisonFrom(outcome.body, baseTicker, typedTicker);
  } catch (error) {
    logFailure('Error comparing stocks:', error);
    return FAILED_TEXT;
  }
}
