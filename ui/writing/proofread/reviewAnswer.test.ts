import { describe, expect, it } from 'vitest';
import { acceptReviewAnswer, cardNumber, reviewCards, shownGrade } from './reviewAnswer';

describe('card numbers', () => {
  it.each([
    [0, '01'],
    [8, '09'],
    [9, '10'],
    [10, '11'],
    [99, '100'],
  ])('position %i → %s', (position, expected) => {
    expect(cardNumber(position)).toBe(expected);
  });
});

describe('score block', () => {
  it.each([
    ['A', 'A'],
    [8, '8'],
    [7.5, '7.5'],
    ['0', '0'],
    [-1, '-1'],
    ['', null],
    [0, null],
    [Number.NaN, null],
    [undefined, null],
    [null, null],
    [false, null],
  ])('grade %j → %j', (grade, expected) => {
    expect(shownGrade(grade)).toBe(expected);
  });
});

describe('review answer', () => {
  it.each([
    ['ordered_keys as a text', { ordered_keys: 'Grammar', Grammar: { Grade: 'A' } }],
    ['no ordered_keys', { Grammar: { Grade: 'A' } }],
    ['an array answer', [{ ordered_keys: [] }]],
    ['null', null],
  ])('refuses %s', (_case, body) => {
    expect(() => acceptReviewAnswer(body)).toThrow('Invalid response format: missing ordered_keys');
  });

  it('keeps the place of categories that draw nothing', () => {
    const answer = acceptReviewAnswer({
      ordered_keys: ['Missing', 'Grammar', 'Empty', 'Blank', 42, 'Clarity'],
      Grammar: { Grade: 'B+', ExplanationOfGrade: '**Good**' },
      Empty: {},
      Blank: '',
      Clarity: { Grade: 0 },
      Unlisted: { Grade: 'A', ExplanationOfGrade: 'ignored' },
    });
    expect(reviewCards(answer)).toEqual([
      { position: 1, name: 'Grammar', grade: 'B+', explanation: '**Good**' },
      { position: 5, name: 'Clarity', grade: null, explanation: '' },
    ]);
  });

  it('numbers the ninth and tenth categories 09 and 10', () => {
    const names = Array.from({ length: 10 }, (_, i) => `C${i + 1}`);
    const answer = acceptReviewAnswer({ ordered_keys: names, ...Object.fromEntries(names.map((n) => [n, { Grade: 1, ExplanationOfGrade: n }])) });
    expect(reviewCards(answer).map((card) => cardNumber(card.position)).slice(8)).toEqual(['09', '10']);
  });

  it('an empty ordered_keys gives no cards', () => {
    expect(reviewCards(acceptReviewAnswer({ ordered_keys: [] }))).toEqual([]);
  });
});
