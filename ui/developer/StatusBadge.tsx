import { CircleAlert, CircleCheck, CircleX } from 'lucide-react';
import { reviewBadge, type BadgeTone } from './reviewRules';

const TONES: Record<BadgeTone, string> = {
  authorized: 'border-emerald-500/30 bg-emerald-500/10 text-emerald-400',
  denied: 'border-red-500/30 bg-red-500/10 text-red-400',
  other: 'border-yellow-500/30 bg-yellow-500/10 text-yellow-400',
};

const GLYPHS = { authorized: CircleCheck, denied: CircleX, other: CircleAlert } as const;

interface StatusBadgeProps {
  state: string;
  side: 'Backend' | 'Frontend';
}

/** A small pill with a review state: green authorized, red denied, yellow anything else. */
export function StatusBadge({ state, side }: StatusBadgeProps) {
  const badge = reviewBadge(state, side);
  const Glyph = GLYPHS[badge.tone];
  return (
    <span
      data-tone={badge.tone}
      className={`inline-flex items-center gap-1 rounded-full border px-2 py-0.5 font-mono text-[10px] tracking-wider uppercase ${TONES[badge.tone]}`}
    >
      <Glyph aria-hidden="true" className="h-3 w-3" />
      {badge.label}
    </span>
  );
}
