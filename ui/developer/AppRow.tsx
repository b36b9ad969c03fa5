import { Box, ChevronRight, EyeOff, Monitor } from 'lucide-react';
import { memo } from 'react';
import type { DeveloperApp } from './appRecords';
import { StatusBadge } from './StatusBadge';

interface AppRowProps {
  app: DeveloperApp;
  onSelect: (app: DeveloperApp) => void;
}

/** One app of the list; a press anywhere on it opens the app. */
export const AppRow = memo(function AppRow({ app, onSelect }: AppRowProps) {
  const frontend = app.frontend;
  return (
    <button
      type="button"
      onClick={() => onSelect(app)}
      className="flex w-full items-center gap-4 rounded-2xl border border-white/10 bg-[#0f0f0f] p-4 text-left transition-colors hover:border-white/30"
    >
      <span className="flex h-11 w-11 shrink-0 items-center justify-center rounded-lg border border-white/10 bg-white/5">
        <Box aria-hidden="true" className="h-5 w-5 text-white" />
      </span>
      <span className="flex min-w-0 flex-1 flex-col gap-1.5">
        <span className="truncate font-display text-base font-semibold text-white">{app.app_name}</span>
        <span className="truncate font-mono text-[11px] text-[#888]">{app.app_id}</span>
        <span className="flex flex-wrap items-center gap-2">
          <StatusBadge state={app.authorized} side="Backend" />
          {frontend && (
            <>
              <span className="inline-flex items-center gap-1 rounded-full border border-sky-500/30 bg-sky-500/10 px-2 py-0.5 font-mono text-[10px] text-sky-400">
                <Monitor aria-hidden="true" className="h-3 w-3" />
                UI Available
              </span>
              {frontend.frontend_status === 'NOT_LIVE' ? (
                <span className="inline-flex items-center gap-1 rounded-full border border-white/10 bg-white/5 px-2 py-0.5 font-mono text-[10px] text-[#888]">
                  <EyeOff aria-hidden="true" className="h-3 w-3" />
                  Offline
                </span>
              ) : (
                <StatusBadge state={frontend.authorized} side="Frontend" />
              )}
            </>
          )}
        </span>
      </span>
      <span className="flex shrink-0 flex-col items-end gap-1">
        <span className="font-mono text-[10px] tracking-widest text-[#888] uppercase">Backends</span>
        <span className="font-mono text-sm text-white">{app.actions.length} Active</span>
      </span>
      <ChevronRight aria-hidden="true" className="h-4 w-4 shrink-0 text-[#888]" />
    </button>
  );
});
