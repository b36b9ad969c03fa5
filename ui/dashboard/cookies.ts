// The dashboard's cookies. No page reads them back, so values are written as received,
// except for the few characters that would end the value and start a new attribute or
// cookie (";", ",", control characters, and spaces at either end, which the cookie
// parser would drop). Those are percent-encoded; everything else is left untouched.

const ONE_YEAR_IN_SECONDS = 31536000;

function encodeCharacter(character: string): string {
  return '%' + character.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0');
}

function breaksCookieSyntax(character: string): boolean {
  const code = character.charCodeAt(0);
  return character === ';' || character === ',' || code < 0x20 || code === 0x7f;
}

/** The value with only the syntax-breaking characters percent-encoded. */
export function cookieSafeValue(value: string): string {
  const inner = Array.from(value, (character) => (breaksCookieSyntax(character) ? encodeCharacter(character) : character)).join('');
  // Spaces at either end would be trimmed by the cookie parser; spaces inside are kept.
  const [, leading, middle, trailing] = /^( *)(.*?)( *)$/s.exec(inner) ?? ['', '', inner, ''];
  return leading.replace(/ /g, '%20') + middle + trailing.replace(/ /g, '%20');
}

/** The full cookie line that keeps `name` for a year on every path of the app. */
export function yearLongCookie(name: string, value: string): string {
  return `${name}=${cookieSafeValue(value)}; path=/; max-age=${ONE_YEAR_IN_SECONDS}; SameSite=Strict`;
}

export function writeYearLongCookie(name: 'username' | 'email', value: string): void {
  document.cookie = yearLongCookie(name, value);
}

/** The lines that remove the session cookies at once when the account is deleted. */
export const ACCOUNT_DELETION_COOKIES = [
  'logged_in=true; path=/; max-age=0; SameSite=Strict',
  "account_id=''; path=/; max-age=0; SameSite=Strict",
  "username=''; path=/; max-age=0; SameSite=Strict",
  "email=''; path=/; max-age=0; SameSite=Strict",
] as const;

export function removeSessionCookies(): void {
  for (const line of ACCOUNT_DELETION_COOKIES) document.cookie = line;
}
