import type { SuggestionKind } from './suggestionText';

interface SuggestionBarProps {
  onRequest: (kind: SuggestionKind) => void;
  onClose: () => void;
}

/** The floating pill that offers both kinds of suggestions once the user pauses typing. */
export function SuggestionBar({ onRequest, onClose }: SuggestionBarProps) {
  const item = 'rounded-full px-3 py-1.5 transition-colors hover:bg-white/10 hover:text-white';
  return (
    <div
      role="group"
      aria-label="Writing suggestions"
      className="absolute top-16 left-1/2 z-10 flex -translate-x-1/2 items-center gap-1 rounded-full border border-white/15 bg-[#1a1a1a]/95 px-2 py-1 font-mono text-xs whitespace-nowrap text-[#cfcfcf] shadow-lg backdrop-blur"
    >
      <button type="button" className={item} onClick={() => onRequest('paragraph')}>
        Paragraph Completions
      </button>
      <span aria-hidden="true" className="h-4 w-px bg-white/20" />
      <button type="button" className={item} onClick={() => onRequest('sentence')}>
        Sentence Completions
      </button>
      <button type="button" aria-label="Close suggestions" className="rounded-full px-2 py-1.5 text-[#888] hover:text-white" onClick={onClose}>
        ✕
      </button>
    </div>
  );
}
