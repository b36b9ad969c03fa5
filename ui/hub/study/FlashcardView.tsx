import type { Flashcard } from './studySets';

interface FlashcardViewProps {
  card: Flashcard;
  flipped: boolean;
  onFlip: () => void;
}

/** A card that makes a half turn to show its definition; the face turned away is hidden. */
export function FlashcardView({ card, flipped, onFlip }: FlashcardViewProps) {
  return (
    <button type="button" aria-label={flipped ? 'Show term' : 'Show definition'} onClick={onFlip} className="block min-h-[400px] w-full [perspective:1000px]">
      <div
        data-testid="flashcard"
        data-flipped={flipped}
        className="relative min-h-[400px] w-full transition-transform duration-500 [transform-style:preserve-3d]"
        style={{ transform: flipped ? 'rotateY(180deg)' : 'rotateY(0deg)' }}
      >
        <div
          aria-hidden={flipped}
          className="absolute inset-0 flex min-h-[280px] flex-col items-center justify-center gap-4 rounded-3xl bg-black p-8 shadow-[0_0_40px_rgba(255,255,255,0.08)] [backface-visibility:hidden]"
        >
          <span className="font-mono text-[10px] tracking-widest text-cyan-400">TERM</span>
          <span className="text-center font-display text-3xl font-bold text-white">{card.term}</span>
          <span className="text-xs text-[#777]">(Tap to flip)</span>
        </div>
        <div
          aria-hidden={!flipped}
          className="absolute inset-0 flex min-h-[280px] flex-col items-center justify-center gap-4 rounded-3xl border border-purple-500/30 bg-black p-8 shadow-[0_0_40px_rgba(168,85,247,0.15)] [backface-visibility:hidden]"
          style={{ transform: 'rotateY(180deg)' }}
        >
          <span className="font-mono text-[10px] tracking-widest text-purple-400">DEFINITION</span>
          <span className="text-center text-lg text-[#ddd]">{card.definition}</span>
        </div>
      </div>
    </button>
  );
}
