import { useMemo } from 'react';
import { PrimaryButton } from '../shared/buttons';
import { ReviewCard } from './ReviewCard';
import { reviewCards, type ReviewAnswer } from './reviewAnswer';

/** The graded review: one card per category, in the answer's order, then "Done". */
export function ReviewView({ answer, onDone }: { answer: ReviewAnswer; onDone: () => void }) {
  const cards = useMemo(() => reviewCards(answer), [answer]);
  return (
    <div className="flex w-full flex-col gap-4">
      {cards.map((card) => (
        <ReviewCard key={card.position} card={card} />
      ))}
      <div className="mt-2 flex justify-end border-t border-white/10 pt-4">
        <PrimaryButton onClick={onDone}>Done</PrimaryButton>
      </div>
    </div>
  );
}
