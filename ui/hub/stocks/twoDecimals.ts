// Stock values arrive as decimal text. They are shown with exactly two decimals, exact
// halves rounded away from zero, working on the digits themselves: binary floating point
// would turn "1.005" into 1.00499999… and round it the wrong way.

/** Shown in place of a value that does not begin with a number. */
export const NOT_A_NUMBER = '--';

// The value's leading numeric part, as a decimal reader takes it: sign, digits with an
// optional fraction, and an optional exponent.
const LEADING_NUMBER = /^\s*([+-]?)(?:(\d+)(?:\.(\d*))?|\.(\d+))(?:[eE]([+-]?\d+))?/;

// Exponents beyond this are not spelled out digit by digit.
const LARGEST_EXPONENT = 1000;

export function twoDecimals(text: string): string {
  const match = LEADING_NUMBER.exec(text);
  if (!match) return NOT_A_NUMBER;
  const [, sign, whole = '', fraction = '', fractionOnly = '', exponentText = '0'] = match;
  const exponent = Number(exponentText);
  if (exponent > LARGEST_EXPONENT) return NOT_A_NUMBER;
  if (exponent < -LARGEST_EXPONENT) return '0.00';

  // All digits, with the decimal point after `pointAt` of them (may lie outside the digits).
  const digits = whole + (fraction || fractionOnly);
  const pointAt = whole.length + exponent;
  const padded = pointAt < 0 ? '0'.repeat(-pointAt) + digits : digits;
  const paddedPoint = Math.max(pointAt, 0);
  const kept = (padded + '000').slice(0, paddedPoint + 2).padStart(paddedPoint + 2, '0');
  const next = padded.charAt(paddedPoint + 2);

  // Rounding the magnitude up at a 5 or more rounds exact halves away from zero.
  let cents = BigInt(kept === '' ? '0' : kept);
  if (next !== '' && next >= '5') cents += 1n;

  const centsText = cents.toString().padStart(3, '0');
  const result = `${centsText.slice(0, -2)}.${centsText.slice(-2)}`;
  return sign === '-' && cents !== 0n ? `-${result}` : result;
}
