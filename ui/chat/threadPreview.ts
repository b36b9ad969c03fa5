// The texts that stand for a thread in the thread lists.
import type { ThreadRecord } from './chatTypes';

/** The one `ContentType` the preview treats as text (capital S). */
const PREVIEW_CONTENT_TYPE = 'String';

export interface ThreadPreview {
  /** "You:" for the user's message, "Ilvo:" for the assistant's. */
  speaker: string;
  text: string;
}

/**
 * Characters of the message the preview keeps. The list shows one line of it, cut with an
 * ellipsis; laying out a whole stored answer of megabytes on that line took seconds.
 */
export const PREVIEW_CHARACTERS = 500;

/** The first `count` characters of a text, never ending in half a character pair. */
function startOf(text: string, count: number): string {
  if (text.length <= count) return text;
  const cut = /[\uD800-\uDBFF]/.test(text[count - 1]) ? count - 1 : count;
  return text.slice(0, cut);
}

/** The last message of the thread as a preview, or null when the list shows "Empty Log". */
export function threadPreview(thread: ThreadRecord): ThreadPreview | null {
  const last = thread.Chats.at(-1);
  if (!last || last.ContentType !== PREVIEW_CONTENT_TYPE) return null;
  return { speaker: last.userSent ? 'You:' : 'Ilvo:', text: startOf(last.MessageContent, PREVIEW_CHARACTERS) };
}

/** The title on the wide history list. */
export function historyTitle(thread: ThreadRecord): string {
  return thread.ChatTitle === '' ? 'New Chat' : thread.ChatTitle;
}

/** The title on the narrow list screen. */
export function mobileTitle(thread: ThreadRecord): string {
  return thread.ChatTitle === '' ? 'Untitled Chat' : thread.ChatTitle;
}
