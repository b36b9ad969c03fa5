import { ArrowRight } from 'lucide-react';
import { TOOL_REGISTRY, type ToolEntry } from './toolRegistry';

interface ToolsCatalogueProps {
  onOpenTool: (tool: ToolEntry) => void;
}

/** Each card's accessible name is its title and description: the words a voice-control user sees. */
export function ToolsCatalogue({ onOpenTool }: ToolsCatalogueProps) {
  return (
    <div className="grid grid-cols-2 gap-4 md:grid-cols-3 lg:grid-cols-4">
      {TOOL_REGISTRY.map((tool) => (
        <button
          key={tool.id}
          type="button"
          onClick={() => onOpenTool(tool)}
          aria-label={`${tool.label} ${tool.description}`}
          className="group flex flex-col gap-4 rounded-xl border border-white/10 bg-white/[0.03] p-4 text-left transition-colors hover:border-white/20 hover:bg-white/[0.06]"
        >
          <span className="flex w-full items-start justify-between">
            <span className="flex h-10 w-10 items-center justify-center rounded-lg bg-black/40">
              <img src={tool.icon} alt="" className="h-6 w-6 opacity-80 transition-opacity group-hover:opacity-100" />
            </span>
            <ArrowRight className="h-4 w-4 text-[#555] transition-colors group-hover:text-white" aria-hidden="true" />
          </span>
          <span className="flex flex-col gap-1">
            <span className="font-display text-base font-medium text-white">{tool.label}</span>
            {/* A space between title and description, so the read text matches the name (no gap in the flex column). */}
            {' '}
            <span className="font-mono text-[11px] text-[#7c7c7c]">{tool.description}</span>
          </span>
        </button>
      ))}
    </div>
  );
}
