import { describe, expect, it, vi } from 'vitest';
import { KEY_MASK, newDeveloperKey, uuidFromRandomBytes, withoutKey } from './developerKey';

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('developer key', () => {
  it('is a lower-case version 4 UUID, new each time, never from Math.random', () => {
    const random = vi.spyOn(Math, 'random');
    const keys = [newDeveloperKey(), newDeveloperKey(), uuidFromRandomBytes(), uuidFromRandomBytes()];
    for (const key of keys) expect(key).toMatch(UUID_V4);
    expect(new Set(keys).size).toBe(keys.length);
    expect(random).not.toHaveBeenCalled();
  });

  it('is lower-cased even when the source gives capitals', () => {
    vi.spyOn(crypto, 'randomUUID').mockReturnValue('AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE');
    expect(newDeveloperKey()).toBe('aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee');
  });

  it('is masked as 8, 4, 4, 4 and 12 dots', () => {
    expect(KEY_MASK.split('-').map((group) => group.length)).toEqual([8, 4, 4, 4, 12]);
    expect(KEY_MASK.replace(/-/g, '')).toMatch(/^•{32}$/);
  });

  it('is cut out of failure texts', () => {
    const key = 'a1b2c3d4-0000-4000-8000-000000000000';
    expect(withoutKey(new TypeError(`bad header ${key} and ${key}`), key)).toBe('TypeError: bad header [developer key] and [developer key]');
    expect(withoutKey('offline', key)).toBe('offline');
    expect(withoutKey(new Error('x'), '')).toBe('Error: x');
  });
});
