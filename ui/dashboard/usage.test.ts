import { formatUsage } from './usageFormat';
import { currentWeekPoints } from './usagePoints';

describe('current week of the credit usage', () => {
  const week = [{ name: 'Mon', usage: 2 }];
  it.each([
    ['the list under the current week', { CurrentWeek: 'w', CreditUsageHistory: { w: week, v: [] } }, week],
    ['no list for an unknown week', { CurrentWeek: 'x', CreditUsageHistory: { w: week } }, []],
    ['no list without a current week', { CreditUsageHistory: { w: week } }, []],
    ['no list without a history', { CurrentWeek: 'w' }, []],
    ['no inherited members', { CurrentWeek: 'constructor', CreditUsageHistory: {} }, []],
  ])('gives %s', (_case, answer, points) => {
    expect(currentWeekPoints(answer)).toEqual(points);
  });
});

describe('usage numbers', () => {
  it.each([
    [0, '0.00'],
    [1.5, '1.50'],
    [2.345, '2.35'],
    ['3', '3.00'],
    [undefined, ''],
    [null, ''],
    ['', ''],
    [Number.NaN, ''],
  ])('writes %j as %j', (value, text) => {
    expect(formatUsage(value)).toBe(text);
  });
});
