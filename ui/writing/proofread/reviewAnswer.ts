// The proofreading answer: category names in display order (`ordered_keys`) and one
// member per category with its grade and a Markdown explanation.
import { answerObject } from '../../foundation/api';

export interface ReviewAnswer {
  ordered_keys: unknown[];
  [category: string]: unknown;
}

export interface ReviewCardData {
  /** Position in `ordered_keys`, counted from 0; skipped categories still take their place. */
  position: number;
  name: string;
  /** The grade as it comes, or null when the card shows no score block. */
  grade: string | null;
  explanation: string;
}

/** The answer when it has an array `ordered_keys`; anything else is refused. */
export function acceptReviewAnswer(body: unknown): ReviewAnswer {
  const answer = answerObject(body);
  if (!answer || !Array.isArray(answer.ordered_keys)) throw new Error('Invalid response format: missing ordered_keys');
  return answer as ReviewAnswer;
}

/** A card's number: two digits below 10 (01–09), plainly from 10 on. */
export function cardNumber(position: number): string {
  return String(position + 1).padStart(2, '0');
}

/** The score block shows only for a grade that is present and neither empty nor zero. */
export function shownGrade(grade: unknown): string | null {
  if (typeof grade === 'string') return grade === '' ? null : grade;
  if (typeof grade === 'number') return grade === 0 || Number.isNaN(grade) ? null : String(grade);
  return null;
}

/** The cards to draw, in order; a category whose member is missing or empty draws nothing. */
export function reviewCards(answer: ReviewAnswer): ReviewCardData[] {
  return answer.ordered_keys.flatMap((name, position) => {
    if (typeof name !== 'string') return [];
    const category = answerObject(answer[name]);
    if (!category || Object.keys(category).length === 0) return [];
    const explanation = typeof category.ExplanationOfGrade === 'string' ? category.ExplanationOfGrade : '';
    return [{ position, name, grade: shownGrade(category.Grade), explanation }];
  });
}
