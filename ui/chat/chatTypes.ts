// The records the assistant chat works with. Member names follow the service's
// thread records (PascalCase), apart from `lastDateSent` and `userSent`.

/** One message of a conversation. */
export interface MessageRecord {
  /** Unique within its thread; keeps the bubbles apart. */
  MessageID: string;
  /** "Image" marks a Base64 PNG picture; any other value is shown as text. */
  ContentType: string;
  MessageContent: string;
  /** True for the user's messages, false for the assistant's. */
  userSent: boolean;
}

/** One conversation thread. */
export interface ThreadRecord {
  ChatID: string;
  ChatTitle: string;
  /** ISO 8601 date-time of the thread's last message. */
  lastDateSent: string;
  /** Oldest first. */
  Chats: MessageRecord[];
}

/** The value of `ContentType` the client gives its own messages. */
export const CLIENT_CONTENT_TYPE = 'string';

/** True when the input holds something other than white space, so it may be sent. */
export function isSendable(input: string): boolean {
  return input.trim() !== '';
}
