// The date line of a document card.

const CARD_DATE = { year: 'numeric', month: 'short', day: 'numeric' } as const;

/**
 * `Created` as a date in the web view's default locale ("Jan 5, 2026" in English); the raw
 * text when it is not a date-time that can be formatted.
 */
export function cardDateText(created: string | undefined, locale?: string): string {
  if (created === undefined) return '';
  try {
    return new Intl.DateTimeFormat(locale, CARD_DATE).format(new Date(created));
  } catch {
    return created;
  }
}
