import { act, renderHook } from '@testing-library/react';
import { orderedMembers } from './orderedMembers';
import { QUIZ_START, nextQuestion, selectAnswer } from './quizPlay';
import { deckFromAnswer, quizFromAnswer, type QuizQuestion } from './studySets';
import { TEXT_CHANGE_DELAY_MS, useCardStepper } from './useCardStepper';

describe('the order-preserving reader', () => {
  test('keeps integer-like names where they are written, unlike JSON.parse', () => {
    const text = '{"Flashcards": {"Orwell": "author", "1984": "novel", "42": "answer", "7b": "x", "0": "zero"}}';
    expect(Object.keys((JSON.parse(text) as { Flashcards: object }).Flashcards)).toEqual(['0', '42', '1984', 'Orwell', '7b']);
    expect(orderedMembers(text, ['Flashcards'])?.map(([name]) => name)).toEqual(['Orwell', '1984', '42', '7b', '0']);
  });

  test.each([
    ['not JSON', 'oops', ['A']],
    ['a trailing comma', '{"A": {"x": 1,}}', ['A']],
    ['a comment', '{"A": {} /* c */}', ['A']],
    ['a missing member', '{"B": {}}', ['A']],
    ['an array in place of an object', '{"A": [1, 2]}', ['A']],
    ['a text in place of an object', '{"A": "x"}', ['A']],
    ['an empty text', '', ['A']],
  ])('gives null for %s', (_what, text, path) => {
    expect(orderedMembers(text, path)).toBeNull();
  });

  test('a repeated name keeps its first place and its last value, as JSON.parse does', () => {
    expect(orderedMembers('{"a": 1, "b": 2, "a": 3}', [])).toEqual([
      ['a', 3],
      ['b', 2],
    ]);
    expect(orderedMembers('{"Q": {"x": 1}, "Q": {"y": 2}}', ['Q'])).toEqual([['y', 2]]);
  });

  test('reads nested values whole', () => {
    expect(orderedMembers('{"Q": {"k": {"answers": ["1", "2"], "n": null}}}', ['Q'])).toEqual([['k', { answers: ['1', '2'], n: null }]]);
  });
});

describe('reading generated sets', () => {
  test('a quiz keeps the written order of its questions and answers', () => {
    const text = JSON.stringify({
      Quiz: {
        questions: {
          'Who wrote it?': { answers: ['Orwell', 'Huxley'], right_answer: 'Orwell' },
          '1984': { answers: ['year', 'novel'], right_answer: 'novel' },
          '42': { answers: [42, 'life'], right_answer: 42 },
        },
      },
    });
    // JSON.stringify itself already moved "1984" and "42" first: write the text by hand.
    const written =
      '{"Quiz":{"questions":{"Who wrote it?":{"answers":["Orwell","Huxley"],"right_answer":"Orwell"},' +
      '"1984":{"answers":["year","novel"],"right_answer":"novel"},"42":{"answers":[42,"life"],"right_answer":42}}}}';
    expect(Object.keys(JSON.parse(text).Quiz.questions)[0]).toBe('42');
    expect(quizFromAnswer(written)).toEqual([
      { question: 'Who wrote it?', answers: ['Orwell', 'Huxley'], correctAnswer: 'Orwell' },
      { question: '1984', answers: ['year', 'novel'], correctAnswer: 'novel' },
      { question: '42', answers: ['42', 'life'], correctAnswer: '42' },
    ]);
  });

  test.each([
    ['not JSON', '<html>'],
    ['no Quiz member', '{"Flashcards": {}}'],
    ['no questions', '{"Quiz": {}}'],
    ['no members', '{"Quiz": {"questions": {}}}'],
  ])('a quiz answer with %s gives an empty quiz', (_what, text) => {
    expect(quizFromAnswer(text)).toEqual([]);
  });

  test('a question without answers has none; a deck keeps its order', () => {
    expect(quizFromAnswer('{"Quiz":{"questions":{"Q":{}}}}')).toEqual([{ question: 'Q', answers: [], correctAnswer: '' }]);
    expect(deckFromAnswer('{"Flashcards":{"Photosynthesis":"light","1984":"novel","42":"answer"}}')).toEqual([
      { term: 'Photosynthesis', definition: 'light' },
      { term: '1984', definition: 'novel' },
      { term: '42', definition: 'answer' },
    ]);
    expect(deckFromAnswer('{"Quiz":{}}')).toEqual([]);
  });
});

describe('playing a quiz', () => {
  const quiz: QuizQuestion[] = [
    { question: 'Q1', answers: ['a', 'A', 'b'], correctAnswer: 'A' },
    { question: 'Q2', answers: ['x', 'y'], correctAnswer: 'y' },
    { question: 'Q3', answers: ['p', 'q'], correctAnswer: 'nowhere' },
  ];

  const play = (choices: string[][]) =>
    choices.reduce((progress, picks) => nextQuestion(picks.reduce(selectAnswer, progress), quiz), QUIZ_START);

  test.each([
    ['all right where possible', [['A'], ['y'], ['p']], 2],
    ['case matters', [['a'], ['y'], ['q']], 1],
    ['only the last choice counts', [['A', 'b'], ['x', 'y'], ['q', 'p']], 1],
    ['a correct answer matching none never scores', [['b'], ['x'], ['p']], 0],
  ])('%s', (_what, choices, score) => {
    expect(play(choices)).toMatchObject({ current: 2, finished: true, score });
  });

  test('NEXT needs a selected answer, and moving on clears it', () => {
    expect(nextQuestion(QUIZ_START, quiz)).toBe(QUIZ_START);
    const second = nextQuestion(selectAnswer(QUIZ_START, 'A'), quiz);
    expect(second).toEqual({ current: 1, selected: null, finished: false, score: 1 });
  });

  test('a one-question quiz finishes at once', () => {
    const single = [quiz[0]!];
    expect(nextQuestion(selectAnswer(QUIZ_START, 'A'), single)).toMatchObject({ finished: true, score: 1, current: 0 });
    expect(nextQuestion(selectAnswer(QUIZ_START, 'b'), single)).toMatchObject({ finished: true, score: 0 });
  });
});

describe('stepping through cards', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test('turns back to the term at once and shows the next card 150 ms later', () => {
    const { result } = renderHook(() => useCardStepper(3));
    act(() => result.current.flip());
    expect(result.current.flipped).toBe(true);
    act(() => result.current.step(1));
    expect(result.current).toMatchObject({ flipped: false, current: 0 });
    act(() => vi.advanceTimersByTime(TEXT_CHANGE_DELAY_MS - 1));
    expect(result.current.current).toBe(0);
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.current).toBe(1);
    act(() => {
      result.current.step(-1);
      vi.advanceTimersByTime(TEXT_CHANGE_DELAY_MS);
    });
    expect(result.current.current).toBe(0);
  });

  test('quick presses never move past either end of the deck', () => {
    const { result } = renderHook(() => useCardStepper(2));
    act(() => {
      result.current.step(1);
      result.current.step(1);
      result.current.step(1);
      vi.advanceTimersByTime(TEXT_CHANGE_DELAY_MS);
    });
    expect(result.current.current).toBe(1);
    act(() => {
      result.current.step(-1);
      result.current.step(-1);
      vi.advanceTimersByTime(TEXT_CHANGE_DELAY_MS);
    });
    expect(result.current.current).toBe(0);
  });

  test('a pending move is dropped by a reset', () => {
    const { result } = renderHook(() => useCardStepper(3));
    act(() => {
      result.current.step(1);
      result.current.reset();
      vi.advanceTimersByTime(TEXT_CHANGE_DELAY_MS);
    });
    expect(result.current.current).toBe(0);
  });
});
