// The product comparison's records and how they are read from the service's answers.

export type CompareMethod = 'link' | 'picture' | 'name';

export interface Alternative {
  alternativeName: string;
  alternativePrice: string;
  explanation: string;
  link: string;
}

export interface ComparisonResult {
  productDetected: string;
  presumptivePrice: string;
  productLink: string;
  alternatives: Alternative[];
}

type Members = Record<string, unknown>;

function text(value: unknown): string {
  if (typeof value === 'string') return value;
  return value === undefined || value === null ? '' : String(value);
}

function members(value: unknown): Members {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Members) : {};
}

function alternativesOf(answer: Members): Alternative[] {
  const list = answer.Alternatives;
  if (!Array.isArray(list)) return [];
  return list.map((entry) => {
    const alternative = members(entry);
    return {
      alternativeName: text(alternative.AlternativeName),
      alternativePrice: text(alternative.AlternativePrice),
      explanation: text(alternative.Explanation),
      link: text(alternative.Link),
    };
  });
}

/** A picture's result: the detected product and its estimated price come from the service. */
export function resultFromPicture(answer: unknown): ComparisonResult {
  const body = members(answer);
  return {
    productDetected: text(body.ProductDetected),
    presumptivePrice: text(body.PresumptivePrice),
    productLink: text(body.ProductLink),
    alternatives: alternativesOf(body),
  };
}

/** A name's or link's result: the product is the typed text; only the alternatives are read. */
export function resultFromTypedText(typed: string, answer: unknown): ComparisonResult {
  return { productDetected: typed, presumptivePrice: '--', productLink: '--', alternatives: alternativesOf(members(answer)) };
}

/** A file size as megabytes with two decimals, such as "1.50 MB". */
export function megabytes(bytes: number): string {
  return `${(bytes / 1024 / 1024).toFixed(2)} MB`;
}
