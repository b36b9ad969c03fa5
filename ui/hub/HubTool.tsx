import type { ToolViewProps } from '../foundation/tools/toolTypes';

/** Stands in for the tool until its views land. */
export function HubTool({ onBack }: ToolViewProps) {
  return (
    <section className="flex flex-col items-start gap-6 py-10">
      <button type="button" onClick={onBack} className="font-mono text-xs tracking-widest text-[#888] uppercase hover:text-white">
        Back to Dashboard
      </button>
      <h1 className="font-display text-3xl font-bold text-white">Vizora</h1>
    </section>
  );
}
