// The stock comparison's request body and how its answer becomes the comparison record.

export interface StockComparison {
  interestedStockPros: string[];
  interestedStockCons: string[];
  comparedStockPros: string[];
  comparedStockCons: string[];
  recommendedShortTerm: string;
  reasonForShortTermRecommendation: string;
  recommendedLongTerm: string;
  reasonForLongTermRecommendation: string;
}

/** The result: a Markdown text (the failure texts) or the comparison record. */
export type ComparisonOutcome = string | StockComparison;

export const REFUSED_TEXT = '## Something went wrong.\nTry again.';
export const FAILED_TEXT = 'Error fetching data.';

/** A typed ticker as stored: upper case, at most 5 characters. */
export function tickerInput(typed: string): string {
  return typed.toUpperCase().slice(0, 5);
}

/** The name of a stock's entry in the answer, such as "$AAPL_COMPARISON". */
export function entryName(ticker: string): string {
  return `$${ticker}_COMPARISON`;
}

type Members = Record<string, unknown>;

function isMembers(value: unknown): value is Members {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function texts(value: unknown): string[] {
  return Array.isArray(value) ? value.map((item) => (typeof item === 'string' ? item : String(item))) : [];
}

function text(value: unknown): string {
  if (typeof value === 'string') return value;
  return value === undefined || value === null ? '' : String(value);
}

/** Builds the record; throws when either stock's entry is missing. */
export function comparisonFrom(answer: unknown, baseTicker: string, typedTicker: string): StockComparison {
  if (!isMembers(answer)) throw new Error('The comparison answer is not an object.');
  const base = answer[entryName(baseTicker)];
  const typed = answer[entryName(typedTicker)];
  if (!isMembers(base)) throw new Error(`The answer has no entry ${entryName(baseTicker)}.`);
  if (!isMembers(typed)) throw new Error(`The answer has no entry ${entryName(typedTicker)}.`);
  return {
    interestedStockPros: texts(base.Pros),
    interestedStockCons: texts(base.Cons),
    comparedStockPros: texts(typed.Pros),
    comparedStockCons: texts(typed.Cons),
    recommendedShortTerm: text(answer.RecommendedShortTerm),
    reasonForShortTermRecommendation: text(answer.ReasonForShortTermRecommendation),
    recommendedLongTerm: text(answer.RecommendedLongTerm),
    reasonForLongTermRecommendation: text(answer.ReasonForLongTermRecommendation),
  };
}
