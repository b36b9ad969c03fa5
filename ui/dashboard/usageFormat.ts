// Number formats of the credit usage chart.

/** Scale labels and tooltip values are written with two decimals. */
export function formatUsage(value: unknown): string {
  if (typeof value === 'number' && Number.isFinite(value)) return value.toFixed(2);
  if (typeof value === 'string' && value.trim() !== '' && Number.isFinite(Number(value))) return Number(value).toFixed(2);
  // A missing value leaves the tooltip entry empty.
  return '';
}
