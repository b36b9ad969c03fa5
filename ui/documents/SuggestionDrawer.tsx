import { RefreshCw, X } from 'lucide-react';
import { useRef } from 'react';
import { useDialogFocus } from '../foundation/ui';
import { Overlay } from './Overlay';
import type { SuggestionDrawerState } from './useWritingSuggestions';

interface SuggestionDrawerProps {
  state: SuggestionDrawerState;
  onAccept: (suggestion: string) => void;
  onRegenerate: () => void;
  onClose: () => void;
}

const TITLES = { sentence: 'Sentence Completions', paragraph: 'Paragraph Completions' } as const;

/** The list of suggestions, sliding in from the right over the view; a click inserts one. */
export function SuggestionDrawer({ state, onAccept, onRegenerate, onClose }: SuggestionDrawerProps) {
  const drawerRef = useRef<HTMLElement>(null);
  useDialogFocus(drawerRef, onClose);
  return (
    <Overlay>
      <div className="fixed inset-0 z-50 font-inter">
        <button type="button" aria-label="Close suggestions drawer" tabIndex={-1} className="absolute inset-0 h-full w-full cursor-default bg-transparent" onClick={onClose} />
        <aside
          ref={drawerRef}
          role="dialog"
          aria-label={TITLES[state.kind]}
          className="notara-drawer absolute top-0 right-0 flex h-full w-full max-w-[448px] flex-col border-l border-white/10 bg-[#0f0f0f] text-[#eaeaea] shadow-2xl"
        >
          <header className="flex items-start justify-between gap-4 border-b border-white/10 p-6">
            <div>
              <h2 className="font-display text-xl font-semibold text-white">{TITLES[state.kind]}</h2>
              <p className="mt-1 font-mono text-xs text-[#888]">{state.generating ? 'Generating ideas based on your text...' : 'Click a suggestion to insert it.'}</p>
            </div>
            <button type="button" aria-label="Close" onClick={onClose} className="rounded-md p-1 text-[#888] transition-colors hover:text-white">
              <X className="h-5 w-5" aria-hidden="true" />
            </button>
          </header>
          <div className="min-h-0 flex-1 space-y-3 overflow-y-auto p-6">
            {state.generating ? (
              <div data-testid="suggestion-placeholders" className="space-y-3">
                {[0, 1, 2].map((line) => (
                  <div key={line} className="h-16 animate-pulse rounded-xl bg-white/5" />
                ))}
              </div>
            ) : state.suggestions.length === 0 ? (
              <p className="font-mono text-sm text-[#888]">No suggestions generated.</p>
            ) : (
              state.suggestions.map((suggestion, index) => (
                <button
                  key={index}
                  type="button"
                  onClick={() => onAccept(suggestion)}
                  className="group relative block w-full rounded-xl border border-white/10 bg-[#151515] p-4 text-left transition-colors hover:border-white/30"
                >
                  <span className="flex gap-3 font-mono text-sm whitespace-pre-wrap text-[#dcdcdc]">
                    <span className="text-[#888]">{index + 1}.</span>
                    <span>{suggestion}</span>
                  </span>
                  <span className="absolute right-3 bottom-2 hidden font-mono text-[10px] tracking-widest text-[#888] group-hover:block">Insert text ↵</span>
                </button>
              ))
            )}
          </div>
          <footer className="border-t border-white/10 p-6">
            <button
              type="button"
              onClick={onRegenerate}
              disabled={state.generating}
              className="flex w-full items-center justify-center gap-2 rounded-lg border border-white/15 py-2.5 font-mono text-xs tracking-widest text-[#eaeaea] transition-colors hover:bg-white/10 disabled:cursor-not-allowed disabled:opacity-40"
            >
              <RefreshCw className="h-4 w-4" aria-hidden="true" />
              Regenerate Suggestions
            </button>
          </footer>
        </aside>
      </div>
    </Overlay>
  );
}
