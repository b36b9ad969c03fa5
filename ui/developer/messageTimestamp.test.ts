import { describe, expect, it } from 'vitest';
import { messageTimestamp } from './messageTimestamp';

describe('message timestamp', () => {
  it.each([
    [new Date(2025, 2, 7, 14, 5, 9), '03/07/2025, 14:05:09'],
    [new Date(2025, 11, 31, 0, 0, 0), '12/31/2025, 00:00:00'],
    [new Date(2024, 0, 1, 23, 59, 59), '01/01/2024, 23:59:59'],
    [new Date(999, 8, 9, 9, 9, 9), '09/09/0999, 09:09:09'],
  ])('%s → %s (local time, 24 hours)', (at, text) => {
    expect(messageTimestamp(at)).toBe(text);
  });
});
