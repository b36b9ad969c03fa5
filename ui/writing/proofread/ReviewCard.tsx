import { Markdown } from '../../foundation/render';
import { cardNumber, type ReviewCardData } from './reviewAnswer';
import { REVIEW_STYLES } from './reviewStyles';

/** One graded category: its number, its score when it has one, its name and the explanation. */
export function ReviewCard({ card }: { card: ReviewCardData }) {
  return (
    <article className="relative overflow-hidden rounded-2xl border border-white/10 bg-[#0f0f0f] p-5 [contain-intrinsic-size:auto_320px] [content-visibility:auto] md:p-6" data-testid="review-card">
      <div className="absolute inset-x-0 top-0 h-px bg-gradient-to-r from-transparent via-cyan-400/60 to-transparent" aria-hidden="true" />
      <div className="mb-4 flex items-start justify-between gap-4">
        <span className="flex h-9 w-9 items-center justify-center rounded-md border border-white/10 bg-white/5 font-mono text-sm text-white" data-testid="card-number">
          {cardNumber(card.position)}
        </span>
        {card.grade !== null && (
          <div className="flex flex-col items-end gap-1" data-testid="score">
            <span className="font-mono text-[10px] tracking-widest text-[#888] uppercase">Score</span>
            <span className="rounded-md border border-cyan-400/30 bg-cyan-400/10 px-2.5 py-1 font-mono text-sm text-cyan-300">{card.grade}</span>
          </div>
        )}
      </div>
      <h2 className="mb-3 border-b border-white/10 pb-3 font-display text-lg font-medium text-white">{card.name}</h2>
      <Markdown text={card.explanation} variant="plain" components={REVIEW_STYLES} className="text-sm leading-relaxed text-[#9a9a9a]" />
    </article>
  );
}
