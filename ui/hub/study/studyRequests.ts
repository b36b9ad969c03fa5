// The two generation requests. They never fail outward: every failure is an empty set.
import { FW, accountHeader, endpoints, serviceRequest } from '../../foundation/api';
import { deckFromAnswer, quizFromAnswer, type Flashcard, type QuizQuestion } from './studySets';

/** The answer's text, or null for any failure (the text is read in order later). */
async function generate(endpoint: typeof endpoints.generateQuiz, accountID: string, topic: string, level: string): Promise<string | null> {
  try {
    const outcome = await serviceRequest<string>(endpoint, {
      headers: { ...FW, ...accountHeader(accountID) },
      body: JSON.stringify({ topic, level }),
      read: 'text',
    });
    return outcome.kind === 'success' ? outcome.body : null;
  } catch {
    return null;
  }
}

export async function generateQuiz(accountID: string, topic: string, level: string): Promise<QuizQuestion[]> {
  const text = await generate(endpoints.generateQuiz, accountID, topic, level);
  return text === null ? [] : quizFromAnswer(text);
}

export async function generateFlashcards(accountID: string, topic: string, level: string): Promise<Flashcard[]> {
  const text = await generate(endpoints.generateFlashcards, accountID, topic, level);
  return text === null ? [] : deckFromAnswer(text);
}
