// How the text of a PDF is put together from the reader's text items.

/** An entry of a page's text content: text items carry `str`, marked-content entries do not. */
export type TextContentEntry = object;

function itemString(entry: TextContentEntry): string | null {
  return 'str' in entry && typeof entry.str === 'string' ? entry.str : null;
}

/** One page: the text items' strings in delivery order, one blank between neighbours, then a line break. */
export function pageText(entries: readonly TextContentEntry[]): string {
  const strings = entries.map(itemString).filter((text) => text !== null);
  return strings.join(' ') + '\n';
}
