// The frame of a writing tool: "Back to Dashboard", the tool's logo, title and subtitle,
// then the main area, all on the tool views' full-window gradient.
import { ArrowLeft } from 'lucide-react';
import type { ReactNode } from 'react';

interface ToolPageProps {
  title: string;
  logo: string;
  subtitle: string;
  onBack: () => void;
  children: ReactNode;
}

export function ToolPage({ title, logo, subtitle, onBack, children }: ToolPageProps) {
  return (
    <>
      <div aria-hidden="true" className="pointer-events-none fixed inset-0 bg-gradient-to-b from-[#121212] via-[#1a1a1a] to-black" />
      <section className="relative flex flex-col gap-8 pb-16">
        <button
          type="button"
          onClick={onBack}
          className="flex items-center gap-2 self-start font-mono text-xs tracking-widest text-[#888] uppercase transition-colors hover:text-white"
        >
          <ArrowLeft className="h-4 w-4" aria-hidden="true" />
          Back to Dashboard
        </button>
        <header className="flex flex-col items-center gap-3 text-center">
          <img src={logo} alt={`${title} Logo`} className="h-16 w-16" />
          <h1 className="font-display text-4xl font-bold tracking-tight text-white md:text-5xl">{title}</h1>
          <p className="font-mono text-xs text-[#888] md:text-sm">{subtitle}</p>
        </header>
        <div className="mx-auto flex w-full max-w-4xl flex-col items-center">{children}</div>
      </section>
    </>
  );
}
