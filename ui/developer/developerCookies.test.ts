import { describe, expect, it } from 'vitest';
import { readCookie } from '../foundation/session';
import { developerStateFrom, isCookiePresent, presentCookieValue, readDeveloperState, writeDeveloperCookies } from './developerCookies';

describe('cookie presence rule', () => {
  it.each([
    ['is_developer=true', true],
    ['is_developer=false', true], // only the presence counts, not the value
    ['a=1; is_developer=x', true],
    ['is_developer=', false],
    ['is_developer=; a=1', false],
    ['a=1; is_developer=;b=2', false],
    ['a=1;is_developer=true', false], // neither at the start nor after a space
    ['my_is_developer=true', false],
    ['xis_developer=true; is_developer=;', false],
    ['xis_developer=true; is_developer=1', true],
    ['is_developer', false],
    ['', false],
  ])('%j → %s', (text, present) => {
    expect(isCookiePresent(text, 'is_developer')).toBe(present);
  });

  it.each([
    ['developer_api=abc; is_developer=true', 'abc'],
    ['is_developer=true; developer_api=abc', 'abc'],
    ['is_developer=true', ''],
    ['developer_api=; is_developer=true', ''],
    ['old_developer_api=zzz; developer_api=abc', 'abc'],
    ['developer_api=a%3Bb', 'a;b'], // written encoded by the cookie helper
  ])('the key of %j is %j', (text, key) => {
    expect(presentCookieValue(text, 'developer_api')).toBe(key);
  });

  it('a developer without a key cookie has an empty key', () => {
    expect(developerStateFrom('is_developer=true')).toEqual({ isDeveloper: true, developerKey: '' });
    expect(developerStateFrom('developer_api=k')).toEqual({ isDeveloper: false, developerKey: 'k' });
  });
});

describe('writing the developer cookies', () => {
  it('writes both for a year on every path, with no SameSite, and reads them back', () => {
    const lines: string[] = [];
    const descriptor = Object.getOwnPropertyDescriptor(Document.prototype, 'cookie')!;
    Object.defineProperty(document, 'cookie', {
      configurable: true,
      get: () => descriptor.get!.call(document),
      set: (line: string) => {
        lines.push(line);
        descriptor.set!.call(document, line);
      },
    });
    try {
      writeDeveloperCookies(' key;with=odd, parts ');
    } finally {
      delete (document as { cookie?: string }).cookie;
    }
    expect(lines).toEqual([
      'is_developer=true; path=/; max-age=31536000',
      'developer_api=%20key%3Bwith=odd%2C parts%20; path=/; max-age=31536000',
    ]);
    // The ";" in the key could not end the cookie early or add an attribute.
    expect(readCookie('developer_api')).toBe(' key;with=odd, parts ');
    expect(readDeveloperState()).toEqual({ isDeveloper: true, developerKey: ' key;with=odd, parts ' });
  });
});
