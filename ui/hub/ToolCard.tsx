import type { ReactNode } from 'react';
import { ArrowRight } from 'lucide-react';

export type ToolCardIcon = { image: string } | { glyph: ReactNode };

interface ToolCardProps {
  title: string;
  subtitle: string;
  icon: ToolCardIcon;
  /** The colour of the glow in the top-right corner; pink when none is given. */
  accent?: string;
  onLaunch: () => void;
}

/** One launch card of the hub: a large button with an icon, title, subtitle and "LAUNCH". */
export function ToolCard({ title, subtitle, icon, accent = '#ec4899', onLaunch }: ToolCardProps) {
  return (
    <button
      type="button"
      onClick={onLaunch}
      className="group relative flex h-[230px] flex-col overflow-hidden rounded-3xl border border-white/5 bg-[#0f0f0f] p-5 text-left transition hover:scale-[0.98] active:scale-95"
    >
      {/* A soft glow drawn as a gradient: a blur filter here was painted again on every caret blink nearby. */}
      <span
        aria-hidden
        className="pointer-events-none absolute -top-24 -right-24 h-64 w-64 rounded-full opacity-30 transition group-hover:opacity-60"
        style={{ backgroundImage: `radial-gradient(closest-side, ${accent}, ${accent}80 40%, transparent)` }}
      />
      <span className="flex items-center justify-between">
        <span className="flex h-14 w-14 items-center justify-center rounded-full bg-[#eaeaea]">
          {'image' in icon ? (
            <img src={icon.image} alt="" style={{ height: title === 'Understand' ? 48 : 40 }} />
          ) : (
            <span className="text-[28px] text-black">{icon.glyph}</span>
          )}
        </span>
        <span className="rounded-full border border-white/10 px-2 py-0.5 font-mono text-[10px] tracking-widest text-[#888]">TOOL</span>
      </span>
      <span className="mt-4 font-display text-xl font-bold text-white">{title}</span>
      <span className="mt-1 line-clamp-2 font-inter text-sm text-[#888]">{subtitle}</span>
      <span className="mt-auto flex items-center justify-between rounded-xl bg-white px-4 py-2 font-mono text-xs font-bold tracking-widest text-black">
        LAUNCH
        <ArrowRight size={16} aria-hidden />
      </span>
    </button>
  );
}
