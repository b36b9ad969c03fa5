// The three Service API requests of the assistant chat, each with exactly the headers
// its row lists, and the readers of their answers.
import { accountHeader, endpoints, FW, serviceRequest } from '../foundation/api';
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
  const outcome = await serviceRequest(endpoints.chatsForUser, { headers: { ...FW, ...accountHeader(accountID) } });
  if (outcome.kind === 'refused') return { ok: false, error: THREADS_REFUSED };
  if (outcome.kind === 'failed') return { ok: false, error: THREADS_UNREADABLE };
  try {
    const chats = (outcome.body as { Chats?: unknown } | null)?.Chats;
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
  const outcome = await serviceRequest(endpoints.startChat, { headers: { ...FW, ...accountHeader(accountID) } });
  if (outcome.kind === 'failed') throw outcome.error;
  if (outcome.kind === 'refused') return { ok: false };
  const chatID = idText((outcome.body as { ChatID?: unknown } | null)?.ChatID);
  if (chatID === null) throw new Error('The new thread has no ChatID.');
  return { ok: true, chatID };
}

/**
 * POST /api/send_aichat; resolves to the response whose body is the answer stream. Its
 * status is not judged: a refusal's body is read like any other. A failure rejects.
 */
export async function postMessage(accountID: string, chatID: string, message: string, date: string): Promise<Response> {
  const body = new FormData();
  body.append('json_data', JSON.stringify({ Message: message, date }));
  const outcome = await serviceRequest(endpoints.sendChat, {
    headers: { ...accountHeader(accountID), 'chat-id': chatID, 'message-type': 'string', ...FW },
    body,
    read: 'stream',
  });
  if (outcome.kind === 'failed') throw outcome.error;
  return outcome.response;
}
