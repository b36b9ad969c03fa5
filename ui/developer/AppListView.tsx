import { RefreshCw } from 'lucide-react';
import { startTransition, useEffect, useMemo, useState } from 'react';
import type { DeveloperApp } from './appRecords';
import { AppRow } from './AppRow';
import { filterApps, type ListFilter } from './reviewRules';

/** Rows drawn at once after a change of the list; the rest follow without holding the page up. */
const FIRST_ROWS = 40;

const FILTERS: { value: ListFilter; label: string }[] = [
  { value: 'all', label: 'Active' },
  { value: 'unreleased', label: 'Pending/Dev' },
];

interface AppListViewProps {
  apps: DeveloperApp[];
  loading: boolean;
  filter: ListFilter;
  onFilter: (filter: ListFilter) => void;
  onRefresh: () => void;
  onSelect: (app: DeveloperApp) => void;
}

/** "My Applications": the filter switch, the refresh button and one row per app. */
export function AppListView({ apps, loading, filter, onFilter, onRefresh, onSelect }: AppListViewProps) {
  const shown = useMemo(() => filterApps(apps, filter), [apps, filter]);
  const [rowLimit, setRowLimit] = useState(FIRST_ROWS);
  const [limitedList, setLimitedList] = useState(shown);
  if (limitedList !== shown) {
    // A new list starts again with its first rows.
    setLimitedList(shown);
    setRowLimit(FIRST_ROWS);
  }
  useEffect(() => {
    if (rowLimit >= shown.length) return;
    // Once the first rows are painted (the task after the next frame), the others follow
    // as interruptible work.
    let timer = 0;
    const frame = requestAnimationFrame(() => {
      timer = window.setTimeout(() => startTransition(() => setRowLimit(shown.length)), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [rowLimit, shown]);
  return (
    <section className="flex flex-col gap-6">
      <div className="flex flex-wrap items-end justify-between gap-4">
        <div className="flex flex-col gap-2">
          <span className="flex items-center gap-2 font-mono text-xs tracking-widest text-emerald-400 uppercase">
            <span aria-hidden="true" className="h-px w-6 bg-emerald-400" />
            Developer Console
          </span>
          <h2 className="font-display text-3xl font-semibold text-white">My Applications</h2>
        </div>
        <div className="flex items-center gap-3">
          <button
            type="button"
            onClick={onRefresh}
            disabled={loading}
            title="Refresh List"
            aria-label="Refresh List"
            className="flex h-10 w-10 items-center justify-center rounded-lg border border-white/10 text-[#EAEAEA] transition-colors hover:bg-white/10 disabled:opacity-40"
          >
            <RefreshCw aria-hidden="true" className={`h-4 w-4 ${loading ? 'animate-spin' : ''}`} />
          </button>
          <div role="group" aria-label="List filter" className="flex rounded-lg border border-white/10 bg-[#0f0f0f] p-1">
            {FILTERS.map(({ value, label }) => (
              <button
                key={value}
                type="button"
                aria-pressed={filter === value}
                onClick={() => onFilter(value)}
                className={`rounded-md px-3 py-1.5 font-mono text-xs transition-colors ${filter === value ? 'bg-white text-black' : 'text-[#888] hover:text-white'}`}
              >
                {label}
              </button>
            ))}
          </div>
        </div>
      </div>
      {shown.length === 0 ? (
        <div className="flex flex-col items-center gap-3 rounded-2xl border border-dashed border-white/10 py-16 text-sm text-[#888]">
          No applications found.
          <button type="button" onClick={onRefresh} className="flex items-center gap-1.5 font-mono text-xs text-white underline-offset-4 hover:underline">
            <RefreshCw aria-hidden="true" className="h-3.5 w-3.5" />
            Refresh List
          </button>
        </div>
      ) : (
        <ul className="flex flex-col gap-3">
          {shown.slice(0, rowLimit).map((app, index) => (
            <li key={`${index}:${app.app_id}`} className="[contain-intrinsic-size:auto_96px] [content-visibility:auto]">
              <AppRow app={app} onSelect={onSelect} />
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
