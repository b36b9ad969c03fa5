// The developer state kept between sessions: two cookies, `is_developer` and
// `developer_api`, written for a year on every path. Reading them follows one rule: a
// cookie counts as present when its name and "=" stand at the very start of the cookie
// text or right after a space, followed by at least one character other than ";".
import { ONE_YEAR_IN_SECONDS, cookieText, decodeCookieValue, writeCookie } from '../foundation/session';

export const IS_DEVELOPER_COOKIE = 'is_developer';
export const DEVELOPER_KEY_COOKIE = 'developer_api';

export interface DeveloperState {
  isDeveloper: boolean;
  /** The developer API key; empty when there is none. */
  developerKey: string;
}

/** Where the value of a present cookie starts in the cookie text, or -1 when it is not present. */
function valueStart(text: string, name: string): number {
  const wanted = name + '=';
  for (let at = text.indexOf(wanted); at !== -1; at = text.indexOf(wanted, at + 1)) {
    const atStartOrAfterSpace = at === 0 || text[at - 1] === ' ';
    const start = at + wanted.length;
    const hasValue = start < text.length && text[start] !== ';';
    if (atStartOrAfterSpace && hasValue) return start;
  }
  return -1;
}

/** Whether the cookie text holds a non-empty cookie called `name`. */
export function isCookiePresent(text: string, name: string): boolean {
  return valueStart(text, name) !== -1;
}

/** The value of a present cookie up to the next ";" (as written, decoded), or "" when it is not present. */
export function presentCookieValue(text: string, name: string): string {
  const start = valueStart(text, name);
  if (start === -1) return '';
  const end = text.indexOf(';', start);
  return decodeCookieValue(end === -1 ? text.slice(start) : text.slice(start, end));
}

/** The developer state held in a cookie text: only the presence of `is_developer` counts, not its value. */
export function developerStateFrom(text: string): DeveloperState {
  return {
    isDeveloper: isCookiePresent(text, IS_DEVELOPER_COOKIE),
    developerKey: presentCookieValue(text, DEVELOPER_KEY_COOKIE),
  };
}

/** The developer state of this page's cookies. */
export function readDeveloperState(): DeveloperState {
  return developerStateFrom(cookieText());
}

/** Marks the user as a developer with `developerKey`, for a year, with no SameSite attribute. */
export function writeDeveloperCookies(developerKey: string): void {
  writeCookie(IS_DEVELOPER_COOKIE, 'true', { maxAgeSeconds: ONE_YEAR_IN_SECONDS });
  writeCookie(DEVELOPER_KEY_COOKIE, developerKey, { maxAgeSeconds: ONE_YEAR_IN_SECONDS });
}
