// The study tool's records and how they are read from the service's answers.
import { orderedMembers } from './orderedMembers';

export interface QuizQuestion {
  question: string;
  answers: string[];
  correctAnswer: string;
}

export interface Flashcard {
  term: string;
  definition: string;
}

export type StudyMode = 'quiz' | 'flashcards';

export const LEVELS = ['Beginner', 'Intermediate', 'Fluent', 'Extremely Fluent'] as const;

function asText(value: unknown): string {
  if (typeof value === 'string') return value;
  return value === undefined || value === null ? '' : String(value);
}

function member(value: unknown, name: string): unknown {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>)[name] : undefined;
}

/** The quiz of a generation answer, in the written order; empty when there is none. */
export function quizFromAnswer(jsonText: string): QuizQuestion[] {
  const questions = orderedMembers(jsonText, ['Quiz', 'questions']) ?? [];
  return questions.map(([question, details]) => {
    const answers = member(details, 'answers');
    return {
      question,
      answers: Array.isArray(answers) ? answers.map(asText) : [],
      correctAnswer: asText(member(details, 'right_answer')),
    };
  });
}

/** The deck of a generation answer, in the written order; empty when there is none. */
export function deckFromAnswer(jsonText: string): Flashcard[] {
  const cards = orderedMembers(jsonText, ['Flashcards']) ?? [];
  return cards.map(([term, definition]) => ({ term, definition: asText(definition) }));
}
