import { Markdown, READING_ELEMENTS } from '../../foundation/render';
import { PrimaryButton, QuietButton } from '../shared/buttons';

interface RewriteResultProps {
  text: string;
  copied: boolean;
  onCopy: () => void;
  onDone: () => void;
}

/** The rewritten text, rendered as a document's reading mode renders it, with its two actions. */
export function RewriteResult({ text, copied, onCopy, onDone }: RewriteResultProps) {
  return (
    <div className="flex w-full flex-col gap-4">
      <article className="min-h-[60vh] w-full overflow-y-auto rounded-2xl border border-white/10 bg-[#0f0f0f] p-6 md:p-10" data-testid="rewrite-result">
        <Markdown text={text} variant="plain" components={READING_ELEMENTS} />
      </article>
      <div className="flex justify-end gap-3">
        <QuietButton onClick={onCopy} disabled={copied}>
          {copied ? 'Copied' : 'Copy Text'}
        </QuietButton>
        <PrimaryButton onClick={onDone}>Done</PrimaryButton>
      </div>
    </div>
  );
}
