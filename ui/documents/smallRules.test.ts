// The small rules of the view: share date, size text, card date, recents and list answer.
import { cardDateText } from './cardDate';
import { documentsFromAnswer } from './documentRecord';
import { megabytesText } from './fileSize';
import { openedEntry, shouldAddRecent } from './recentsRule';
import { shareCreationDate } from './shareDate';

const NOW = new Date('2026-12-15T08:00:00.123Z');
const LIST = [
  { Name: 'Plan', Content: '', Created: '2025-01-01T00:00:00.000Z' },
  { Name: 'Plan', Content: '', Created: '2025-02-02T00:00:00.000Z' },
  { Name: 'Undated', Content: '' },
];

describe('share creation date', () => {
  test.each([
    ['a given date wins', '2024-05-05T05:05:05.000Z', 'Plan', '2024-05-05T05:05:05.000Z'],
    ['else the first listed document of that name', undefined, 'Plan', '2025-01-01T00:00:00.000Z'],
    ['else now, ISO 8601 with milliseconds', undefined, 'Unknown', '2026-12-15T08:00:00.123Z'],
    ['a listed document without a date falls back to now', undefined, 'Undated', '2026-12-15T08:00:00.123Z'],
  ])('%s', (_case, given, name, expected) => {
    expect(shareCreationDate(given, LIST, name, NOW)).toBe(expected);
  });
});

test.each([
  [1_572_864, '1.50 MB'],
  [0, '0.00 MB'],
  [1024 * 1024, '1.00 MB'],
  [5000, '0.00 MB'],
  [10_485_759, '10.00 MB'],
])('%i bytes read %s', (bytes, text) => {
  expect(megabytesText(bytes)).toBe(text);
});

describe('card date', () => {
  test.each([
    ['an ISO date in English', '2026-01-05T12:00:00.000Z', 'Jan 5, 2026'],
    ['a text that is no date stays raw', 'last Tuesday', 'last Tuesday'],
    ['a missing date is blank', undefined, ''],
  ])('%s', (_case, created, shown) => {
    expect(cardDateText(created, 'en-US')).toBe(shown);
  });
});

describe('recents rule', () => {
  const icon = '/media/notara-logo.svg';
  test.each([
    ['empty recents', [], 'A', true],
    ['newest entry is the same document', [openedEntry('A', icon)], 'A', false],
    ['newest entry is another document', [openedEntry('B', icon), openedEntry('A', icon)], 'A', true],
    ['newest entry is another tool', [{ name: 'Rephra', description: 'Opened Rephra', icon }], 'A', true],
  ])('%s', (_case, recents, name, added) => {
    expect(shouldAddRecent(recents, name)).toBe(added);
  });

  test('the entry leads back to the document', () => {
    expect(openedEntry('Plan', icon)).toEqual({ name: 'Notara', description: 'Opened Plan', icon, documentToOpen: 'Plan' });
  });
});

describe('list answer', () => {
  test('keeps the order and the three fields', () => {
    expect(documentsFromAnswer({ Notes: [{ Name: 'b', Content: 'x', Created: 'c', Extra: 1 }, { Name: 'a', Content: null }] })).toEqual([
      { Name: 'b', Content: 'x', Created: 'c' },
      { Name: 'a', Content: '', Created: undefined },
    ]);
  });
  test('a missing Notes member is an empty list', () => {
    expect(documentsFromAnswer({})).toEqual([]);
  });
  test.each([[null], [[]], ['text'], [{ Notes: 'x' }]])('%j is not a list answer', (body) => {
    expect(() => documentsFromAnswer(body)).toThrow();
  });
});
