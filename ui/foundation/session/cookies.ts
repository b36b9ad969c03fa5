// The one place that writes and reads the app's cookies. A value is written as given
// except for what would break the cookie line or not survive it: ";", ",", "%", control
// characters, spaces at either end and every character outside ASCII are percent-encoded
// (non-ASCII as UTF-8), so a value can never add an attribute or another cookie, and
// readCookie gives back exactly the text that was written.

export const ONE_YEAR_IN_SECONDS = 31536000;

export interface CookieOptions {
  /** Lifetime in seconds; 0 removes the cookie. */
  maxAgeSeconds: number;
  /** The SameSite attribute, or none at all when omitted. */
  sameSite?: 'Strict' | 'Lax';
}

function needsEncoding(character: string): boolean {
  const code = character.codePointAt(0) ?? 0;
  return character === ';' || character === ',' || character === '%' || code < 0x20 || code >= 0x7f;
}

/** The value with the characters above percent-encoded. */
export function encodeCookieValue(value: string): string {
  const inner = Array.from(value, (character) => (needsEncoding(character) ? encodeURIComponent(character) : character)).join('');
  // Spaces at either end would be trimmed by the cookie parser; spaces inside are kept.
  const [, leading, middle, trailing] = /^( *)(.*?)( *)$/s.exec(inner) ?? ['', '', inner, ''];
  return leading.replace(/ /g, '%20') + middle + trailing.replace(/ /g, '%20');
}

/** The text a stored value stands for; a value that is not valid percent-encoding is returned as stored. */
export function decodeCookieValue(stored: string): string {
  try {
    return decodeURIComponent(stored);
  } catch {
    return stored;
  }
}

/** The full cookie line for `name` on every path of the app. */
export function cookieLine(name: string, value: string, options: CookieOptions): string {
  const sameSite = options.sameSite ? `; SameSite=${options.sameSite}` : '';
  return `${name}=${encodeCookieValue(value)}; path=/; max-age=${options.maxAgeSeconds}${sameSite}`;
}

export function writeCookie(name: string, value: string, options: CookieOptions): void {
  document.cookie = cookieLine(name, value, options);
}

export function removeCookie(name: string, options: Omit<CookieOptions, 'maxAgeSeconds'> = {}): void {
  document.cookie = cookieLine(name, '', { ...options, maxAgeSeconds: 0 });
}

/** The raw cookie text of the page ("a=1; b=2"), for rules that look at it as a whole. */
export function cookieText(): string {
  return document.cookie;
}

/** The decoded value of the first cookie called `name`, or null when there is none. */
export function readCookie(name: string, text: string = cookieText()): string | null {
  for (const part of text.split(';')) {
    const pair = part.trimStart();
    if (pair.startsWith(name + '=')) return decodeCookieValue(pair.slice(name.length + 1));
  }
  return null;
}
