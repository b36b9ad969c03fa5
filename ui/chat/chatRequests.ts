// The three Service API requests of the assistant chat. Each sets exactly the headers
// the service expects for it; the caller judges the answer.
import { serviceUrl } from '../foundation/platform/settings';
import type { MessageRecord, ThreadRecord } from './chatTypes';

export const THREADS_REFUSED = 'Error: Unable to retrieve memory logs.';
export const THREADS_UNREADABLE = 'Error: Network logic failure.';

export type ThreadListOutcome = { ok: true; threads: ThreadRecord[] } | { ok: false; error: string };

function textOr(value: unknown, fallback: string): string {
  return typeof value === 'string' ? value : fallback;
}

/** A thread identifier as text; the service may send it as a number. */
function idText(value: unknown): string | null {
  if (typeof value === 'string') return value;
  if (typeof value === 'number') return String(value);
  return null;
}

/** One entry of the service's thread list as a thread record (its `chats` become `Chats`). */
export function toThreadRecord(entry: unknown): ThreadRecord {
  if (typeof entry !== 'object' || entry === null) throw new Error('A thread entry is not an object.');
  const fields = entry as Record<string, unknown>;
  return {
    ChatID: idText(fields.ChatID) ?? '',
    ChatTitle: textOr(fields.ChatTitle, ''),
    lastDateSent: textOr(fields.lastDateSent, ''),
    // A thread without a message list is shown as an empty thread rather than breaking the list.
    Chats: Array.isArray(fields.chats) ? (fields.chats as MessageRecord[]) : [],
  };
}

/** GET /api/get_chats_for_user, with the texts shown when it fails. */
export async function fetchThreadList(accountID: string): Promise<ThreadListOutcome> {
  try {
    const response = await fetch(serviceUrl('/api/get_chats_for_user'), {
      method: 'GET',
      headers: { fw: 'yes', 'account-id': accountID },
    });
    if (!response.ok) return { ok: false, error: THREADS_REFUSED };
    const answer: unknown = await response.json();
    const chats = (answer as { Chats?: unknown } | null)?.Chats;
    if (!Array.isArray(chats)) throw new Error('The thread list has no Chats list.');
    return { ok: true, threads: chats.map(toThreadRecord) };
  } catch {
    return { ok: false, error: THREADS_UNREADABLE };
  }
}

export type StartOutcome = { ok: true; chatID: string } | { ok: false };

/**
 * POST /api/start_aichat. A refused status gives { ok: false }; a network failure or an
 * answer without a `ChatID` text throws.
 */
export async function requestNewThread(accountID: string): Promise<StartOutcome> {
  const response = await fetch(serviceUrl('/api/start_aichat'), {
    method: 'POST',
    headers: { fw: 'yes', 'account-id': accountID },
  });
  if (!response.ok) return { ok: false };
  const answer: unknown = await response.json();
  const chatID = idText((answer as { ChatID?: unknown } | null)?.ChatID);
  if (chatID === null) throw new Error('The new thread has no ChatID.');
  return { ok: true, chatID };
}

/** POST /api/send_aichat; the response body is the answer stream. Its status is not judged. */
export function postMessage(accountID: string, chatID: string, message: string, date: string): Promise<Response> {
  const body = new FormData();
  body.append('json_data', JSON.stringify({ Message: message, date }));
  return fetch(serviceUrl('/api/send_aichat'), {
    method: 'POST',
    headers: { 'account-id': accountID, 'chat-id': chatID, 'message-type': 'string', fw: 'yes' },
    body,
  });
}
