import { Globe, Terminal, type LucideIcon } from 'lucide-react';

interface TileProps {
  title: string;
  subtitle: string;
  Glyph: LucideIcon;
  onClick: () => void;
}

function InterfaceTile({ title, subtitle, Glyph, onClick }: TileProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="group flex flex-1 flex-col items-center gap-5 rounded-2xl border border-white/10 bg-[#0f0f0f] px-8 py-12 text-center transition-colors hover:border-white/30"
    >
      <span className="flex h-16 w-16 items-center justify-center rounded-full border border-white/10 bg-white/5 transition-colors group-hover:bg-white group-hover:text-black">
        <Glyph aria-hidden="true" className="h-7 w-7" />
      </span>
      <span className="flex flex-col gap-1">
        <span className="font-display text-2xl font-semibold text-white">{title}</span>
        <span className="font-mono text-xs tracking-widest text-[#888] uppercase">{subtitle}</span>
      </span>
    </button>
  );
}

/** The platform's first view: the two interfaces, the marketplace and the console. */
export function LandingView({ onChoose }: { onChoose: (view: 'explore' | 'developer') => void }) {
  return (
    <section className="mx-auto flex w-full max-w-3xl flex-col items-center gap-10 py-12">
      <div className="flex flex-col items-center gap-3 text-center">
        <h1 className="font-display text-5xl font-semibold tracking-tight text-white">Zandel Apps</h1>
        <p className="font-mono text-xs tracking-[0.3em] text-[#888] uppercase">Select an interface</p>
      </div>
      <div className="flex w-full flex-col gap-6 md:flex-row">
        <InterfaceTile title="Explore" subtitle="Marketplace" Glyph={Globe} onClick={() => onChoose('explore')} />
        <InterfaceTile title="Developer" subtitle="Console & Tools" Glyph={Terminal} onClick={() => onChoose('developer')} />
      </div>
    </section>
  );
}
