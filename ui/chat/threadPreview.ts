// The texts that stand for a thread in the thread lists.
import type { ThreadRecord } from './chatTypes';

/** The one `ContentType` the preview treats as text (capital S). */
const PREVIEW_CONTENT_TYPE = 'String';

export interface ThreadPreview {
  /** "You:" for the user's message, "Ilvo:" for the assistant's. */
  speaker: string;
  text: string;
}

/** The last message of the thread as a preview, or null when the list shows "Empty Log". */
export function threadPreview(thread: ThreadRecord): ThreadPreview | null {
  const last = thread.Chats.at(-1);
  if (!last || last.ContentType !== PREVIEW_CONTENT_TYPE) return null;
  return { speaker: last.userSent ? 'You:' : 'Ilvo:', text: last.MessageContent };
}

/** The title on the wide history list. */
export function historyTitle(thread: ThreadRecord): string {
  return thread.ChatTitle === '' ? 'New Chat' : thread.ChatTitle;
}

/** The title on the narrow list screen. */
export function mobileTitle(thread: ThreadRecord): string {
  return thread.ChatTitle === '' ? 'Untitled Chat' : thread.ChatTitle;
}
