// The stock quote: one listed stock, every value kept as the service's text.

export interface StockQuote {
  symbol: string;
  price: string;
  change: string;
  changePercent: string;
  open: string;
  high: string;
  low: string;
  prevClose: string;
}

/** A change percent is negative exactly when it holds a "-" anywhere. */
export function isNegativeChange(changePercent: string): boolean {
  return changePercent.includes('-');
}

/** The change percent as shown: "+" in front when not negative, as received otherwise. */
export function changePercentText(changePercent: string): string {
  return isNegativeChange(changePercent) ? changePercent : `+${changePercent}`;
}

function text(value: unknown): string {
  if (typeof value === 'string') return value;
  return value === undefined || value === null ? '' : String(value);
}

/** One element of the answer's `StockInfo` as a stock quote. */
export function stockQuoteFrom(entry: unknown): StockQuote {
  const member = (name: string) => text(typeof entry === 'object' && entry !== null ? (entry as Record<string, unknown>)[name] : undefined);
  return {
    symbol: member('Symbol'),
    price: member('Price'),
    change: member('Change'),
    changePercent: member('ChangePercent'),
    open: member('Open'),
    high: member('High'),
    low: member('Low'),
    prevClose: member('PrevClose'),
  };
}
