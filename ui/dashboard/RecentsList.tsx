import { ChevronRight } from 'lucide-react';
import type { RecentEntry } from '../foundation/session';
import { Card } from '../foundation/ui';

interface RecentsListProps {
  recents: RecentEntry[];
  onOpenRecent: (entry: RecentEntry) => void;
  onClearRecents: () => void;
}

export function RecentsList({ recents, onOpenRecent, onClearRecents }: RecentsListProps) {
  return (
    <Card className="flex flex-col gap-5 bg-white/[0.03]">
      <div className="flex items-start justify-between gap-4">
        <div className="flex flex-col gap-1">
          <h2 className="font-display text-xl font-medium text-white">Recents</h2>
          <p className="font-mono text-[11px] text-[#888]">Quickly repeat any action you previously made</p>
        </div>
        {recents.length > 0 && (
          <button
            type="button"
            onClick={onClearRecents}
            className="shrink-0 rounded-md border border-white/10 px-3 py-1.5 font-mono text-[10px] tracking-widest text-[#EAEAEA] uppercase transition-colors hover:bg-white/5"
          >
            Clear Recents
          </button>
        )}
      </div>
      {recents.length === 0 ? (
        <p className="font-mono text-xs text-[#666]">No recents. Perform an action for recents to be populated.</p>
      ) : (
        <ul className="flex flex-col gap-2">
          {recents.map((entry, index) => (
            // Equal entries may repeat, so the position is part of the key.
            <li key={`${index}-${entry.name}`}>
              <button
                type="button"
                onClick={() => onOpenRecent(entry)}
                className="flex w-full items-center gap-4 rounded-lg bg-[#121212] p-3 text-left transition-colors hover:bg-[#181818]"
              >
                <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-md bg-white/[0.08]">
                  <img src={entry.icon} alt="" className="h-5 w-5" />
                </span>
                <span className="flex min-w-0 flex-1 flex-col">
                  <span className="truncate text-sm text-white">{entry.name}</span>
                  <span className="truncate font-mono text-[11px] text-[#888]">{entry.description}</span>
                </span>
                <ChevronRight className="h-4 w-4 shrink-0 text-[#555]" aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </Card>
  );
}
