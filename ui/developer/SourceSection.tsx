import { Check, Copy, FileCode } from 'lucide-react';
import { SourceViewer } from '../foundation/render';
import { useCopiedFlag } from './useCopiedFlag';
import { LongSourceViewer } from './LongSourceViewer';

const EMPTY_SOURCE = '# Source code not available or empty.';

/** Up to this many lines the shared viewer draws the whole source at once; longer ones are drawn as they come into view. */
export const WHOLE_SOURCE_LINES = 200;

function Viewer({ source }: { source: string }) {
  let lineCount = 1;
  for (let at = source.indexOf('\n'); at !== -1 && lineCount <= WHOLE_SOURCE_LINES; at = source.indexOf('\n', at + 1)) lineCount++;
  return lineCount > WHOLE_SOURCE_LINES ? <LongSourceViewer source={source} /> : <SourceViewer source={source} language="python" />;
}

/** "Source Code": the backend's source, read-only and highlighted as Python, with a copy button. */
export function SourceSection({ source }: { source: string }) {
  const { copied, copy } = useCopiedFlag('Copying the source failed:');
  return (
    <section className="flex flex-col gap-4">
      <div className="flex items-center justify-between gap-4">
        <h3 className="flex items-center gap-2 font-display text-lg font-semibold text-white">
          <FileCode aria-hidden="true" className="h-5 w-5" />
          Source Code
        </h3>
        {source !== '' && (
          <button
            type="button"
            onClick={() => copy(source)}
            className="flex items-center gap-2 rounded-lg border border-white/10 px-3 py-1.5 font-mono text-xs text-[#EAEAEA] transition-colors hover:bg-white/10"
          >
            {copied ? <Check aria-hidden="true" className="h-3.5 w-3.5" /> : <Copy aria-hidden="true" className="h-3.5 w-3.5" />}
            {copied ? 'Copied' : 'Copy Source'}
          </button>
        )}
      </div>
      <div className="overflow-hidden rounded-xl bg-[#1e1e1e]">
        <div className="flex items-center gap-3 bg-[#252526] px-4 py-2.5">
          <span className="flex gap-1.5" aria-hidden="true">
            <span className="h-3 w-3 rounded-full bg-[#FF5F56]" />
            <span className="h-3 w-3 rounded-full bg-[#FFBD2E]" />
            <span className="h-3 w-3 rounded-full bg-[#27C93F]" />
          </span>
          <span className="font-mono text-xs text-[#888]">main.py (Read-Only)</span>
        </div>
        <Viewer source={source === '' ? EMPTY_SOURCE : source} />
      </div>
    </section>
  );
}
