import type { RecentEntry } from '../foundation/session';

/** The recents line of an opened document. */
export function openedDescription(name: string): string {
  return `Opened ${name}`;
}

/** The recents entry added when a document is opened from its card. */
export function openedEntry(name: string, icon: string): RecentEntry {
  return { name: 'Notara', description: openedDescription(name), icon, documentToOpen: name };
}

/** Opening the same document twice in a row adds one entry: only a new newest entry is added. */
export function shouldAddRecent(recents: readonly RecentEntry[], name: string): boolean {
  return recents.length === 0 || recents[0].description !== openedDescription(name);
}
