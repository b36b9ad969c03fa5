import { cookieJar } from './dashboardTestKit';
import { cookieSafeValue, removeSessionCookies, writeYearLongCookie, yearLongCookie } from './cookies';

describe('cookie values', () => {
  it.each([
    ['Ada', 'Ada'],
    ['ada@example.com', 'ada@example.com'],
    ['Ada Lovelace', 'Ada Lovelace'],
    ['Zoë 100%', 'Zoë 100%'],
    ['a=b', 'a=b'],
    ['a; Domain=evil', 'a%3B Domain=evil'],
    ['x,y', 'x%2Cy'],
    ['line\nbreak\ttab\u007f', 'line%0Abreak%09tab%7F'],
    ['  padded  ', '%20%20padded%20%20'],
    ['   ', '%20%20%20'],
    ['', ''],
  ])('keeps %j as %j', (value, written) => {
    expect(cookieSafeValue(value)).toBe(written);
  });

  it('writes the year-long attributes', () => {
    expect(yearLongCookie('email', 'ada@example.com')).toBe(
      'email=ada@example.com; path=/; max-age=31536000; SameSite=Strict',
    );
  });

  it('cannot smuggle a second cookie or attribute through the value', () => {
    writeYearLongCookie('username', 'a; evil=1; Domain=evil');
    expect(cookieJar()).toEqual({ username: 'a%3B evil=1%3B Domain=evil' });
  });

  it('removes the session cookies at once', () => {
    document.cookie = 'username=Ada; path=/';
    document.cookie = 'email=ada@example.com; path=/';
    document.cookie = 'account_id=acc-1; path=/';
    document.cookie = 'logged_in=true; path=/';
    document.cookie = 'theme=dark; path=/';
    removeSessionCookies();
    expect(cookieJar()).toEqual({ theme: 'dark' });
  });
});
