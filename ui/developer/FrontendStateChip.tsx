import { CircleX, EyeOff, Globe, Workflow } from 'lucide-react';
import type { FrontendRecord } from './appRecords';
import { FRONTEND_CHIP_TEXT, frontendChip, type FrontendChipKind } from './reviewRules';

const LOOKS: Record<FrontendChipKind, string> = {
  offline: 'border-white/10 bg-white/5 text-[#888]',
  deleted: 'border-red-900/60 bg-red-950/60 text-red-300',
  denied: 'border-red-500/30 bg-red-500/10 text-red-400',
  staging: 'border-yellow-500/30 bg-yellow-500/10 text-yellow-400',
  live: 'border-emerald-500/30 bg-emerald-500/10 text-emerald-400',
};

const GLYPHS = { offline: EyeOff, deleted: CircleX, denied: CircleX, staging: Workflow, live: Globe } as const;

/** The frontend's state in the detail: the first of offline, deleted, denied, staging, live. */
export function FrontendStateChip({ frontend }: { frontend: FrontendRecord }) {
  const kind = frontendChip(frontend);
  const Glyph = GLYPHS[kind];
  return (
    <span data-chip={kind} className={`inline-flex items-center gap-1.5 rounded-md border px-2.5 py-1 font-mono text-xs ${LOOKS[kind]}`}>
      <Glyph aria-hidden="true" className="h-3.5 w-3.5" />
      {FRONTEND_CHIP_TEXT[kind]}
    </span>
  );
}
