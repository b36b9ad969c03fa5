// The developer API key: a version 4 UUID made from the platform's strong random source,
// in its 36-character lower-case form. The key is a credential, so it never goes into a
// console line or a message: failures are reported through `withoutKey`.

/** A version 4 UUID from `getRandomValues`, for engines without `randomUUID`. */
export function uuidFromRandomBytes(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40; // version 4
  bytes[8] = (bytes[8] & 0x3f) | 0x80; // RFC 4122 variant
  const hex = Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** A new developer API key. */
export function newDeveloperKey(): string {
  const key = typeof crypto.randomUUID === 'function' ? crypto.randomUUID() : uuidFromRandomBytes();
  return key.toLowerCase();
}

/** The key's shape with every character hidden: 8, 4, 4, 4 and 12 dots joined by hyphens. */
export const KEY_MASK = [8, 4, 4, 4, 12].map((length) => '•'.repeat(length)).join('-');

/**
 * The text of a failure with every occurrence of the key replaced, for the console log.
 * Errors are turned into text here so that no part of them (message, stack, cause) can
 * carry the key out.
 */
export function withoutKey(error: unknown, developerKey: string): string {
  const text = error instanceof Error ? `${error.name}: ${error.message}` : String(error);
  return developerKey.trim() === '' ? text : text.split(developerKey).join('[developer key]');
}
