// Playing a quiz: choosing answers, moving on, the score and starting again.
import type { QuizQuestion } from './studySets';

export interface QuizProgress {
  current: number;
  selected: string | null;
  finished: boolean;
  score: number;
}

export const QUIZ_START: QuizProgress = { current: 0, selected: null, finished: false, score: 0 };

export function selectAnswer(progress: QuizProgress, answer: string): QuizProgress {
  return { ...progress, selected: answer };
}

/** "NEXT" or "FINISH": scores the selected answer by its exact text and moves on. */
export function nextQuestion(progress: QuizProgress, quiz: readonly QuizQuestion[]): QuizProgress {
  const question = quiz[progress.current];
  if (progress.selected === null || !question || progress.finished) return progress;
  const score = progress.selected === question.correctAnswer ? progress.score + 1 : progress.score;
  if (progress.current < quiz.length - 1) return { current: progress.current + 1, selected: null, finished: false, score };
  return { ...progress, score, finished: true };
}
