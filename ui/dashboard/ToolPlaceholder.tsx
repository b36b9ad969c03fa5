import { ArrowLeft } from 'lucide-react';

interface ToolPlaceholderProps {
  toolName: string;
  onBack: () => void;
}

/** Stands in for a tool whose view is not ready yet, so every catalogue card leads somewhere. */
export function ToolPlaceholder({ toolName, onBack }: ToolPlaceholderProps) {
  return (
    <section className="flex flex-col items-start gap-6 py-10">
      <button
        type="button"
        onClick={onBack}
        className="flex items-center gap-2 font-mono text-xs tracking-widest text-[#888] uppercase transition-colors hover:text-white"
      >
        <ArrowLeft className="h-4 w-4" aria-hidden="true" />
        Back to Dashboard
      </button>
      <div className="flex flex-col gap-2">
        <h1 className="font-display text-3xl font-bold text-white md:text-4xl">{toolName}</h1>
        <p className="font-mono text-sm text-[#888]">This tool is on its way. Check back soon.</p>
      </div>
    </section>
  );
}
