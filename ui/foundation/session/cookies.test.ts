import { cookieJar } from '../../test/cookieJar';
import { cookieLine, encodeCookieValue, readCookie, writeCookie, ONE_YEAR_IN_SECONDS } from './cookies';
import { removeAccountCookies, writeIdentityCookie } from './sessionStore';

describe('cookie values', () => {
  it.each([
    ['Ada', 'Ada'],
    ['ada@example.com', 'ada@example.com'],
    ['Ada Lovelace', 'Ada Lovelace'],
    ['a=b', 'a=b'],
    ['a; Domain=evil', 'a%3B Domain=evil'],
    ['x,y', 'x%2Cy'],
    ['line\nbreak\ttab\u007f', 'line%0Abreak%09tab%7F'],
    ['  padded  ', '%20%20padded%20%20'],
    ['   ', '%20%20%20'],
    ['', ''],
    // Outside ASCII and "%" itself are written as UTF-8 percent-encoding, so they survive the cookie store.
    ['Zoë 100%', 'Zo%C3%AB 100%25'],
    ['ünï', '%C3%BCn%C3%AF'],
    ['😀', '%F0%9F%98%80'],
  ])('keeps %j as %j and reads it back unchanged', (value, written) => {
    expect(encodeCookieValue(value)).toBe(written);
    writeCookie('probe', value, { maxAgeSeconds: 60 });
    expect(readCookie('probe')).toBe(value);
  });

  it('writes the year-long identity attributes', () => {
    expect(cookieLine('email', 'ada@example.com', { maxAgeSeconds: ONE_YEAR_IN_SECONDS, sameSite: 'Strict' })).toBe(
      'email=ada@example.com; path=/; max-age=31536000; SameSite=Strict',
    );
  });

  it('never stores a name outside ASCII as an empty value', () => {
    writeIdentityCookie('username', 'ünï');
    expect(cookieJar()).toEqual({ username: '%C3%BCn%C3%AF' });
    expect(readCookie('username')).toBe('ünï');
  });

  it('cannot smuggle a second cookie or attribute through the value', () => {
    writeIdentityCookie('username', 'a; evil=1; Domain=evil');
    expect(cookieJar()).toEqual({ username: 'a%3B evil=1%3B Domain=evil' });
  });

  it('removes the account cookies at once and leaves the others', () => {
    document.cookie = 'username=Ada; path=/';
    document.cookie = 'email=ada@example.com; path=/';
    document.cookie = 'account_id=acc-1; path=/';
    document.cookie = 'logged_in=true; path=/';
    document.cookie = 'theme=dark; path=/';
    removeAccountCookies();
    expect(cookieJar()).toEqual({ theme: 'dark' });
  });
});
