// A code block of an answer: the preformatted box the renderer made, with a button that
// copies its code. The code is read from the box itself when pressed, so the button
// copies exactly what is shown.
import { useEffect, useRef, useState, type ComponentPropsWithoutRef } from 'react';
import { Check, Copy } from 'lucide-react';
import { logFailure } from '../foundation/notify';

const COPIED_FOR_MS = 2000;

type PreProps = ComponentPropsWithoutRef<'pre'> & { node?: unknown };

export function CodeBlock({ node: _node, children, ...props }: PreProps) {
  const preRef = useRef<HTMLPreElement | null>(null);
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = () => {
    const code = preRef.current?.textContent ?? '';
    const clipboard = navigator.clipboard as Clipboard | undefined;
    const writing = clipboard ? clipboard.writeText(code) : Promise.reject(new Error('The clipboard is not available.'));
    writing.then(
      () => {
        setCopied(true);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopied(false), COPIED_FOR_MS);
      },
      (error: unknown) => logFailure('Copy code failed:', error instanceof Error ? error.message : 'refused'),
    );
  };

  return (
    <div className="group relative my-3 rounded-md border border-white/10 bg-[#050505]">
      <pre ref={preRef} className="overflow-x-auto p-3 pr-12 font-mono text-[0.8rem] leading-relaxed text-[#EAEAEA]" {...props}>
        {children}
      </pre>
      <button
        type="button"
        onClick={copy}
        aria-label={copied ? 'Code copied' : 'Copy code'}
        title={copied ? 'Copied' : 'Copy code'}
        className="absolute top-2 right-2 flex h-7 w-7 items-center justify-center rounded border border-white/15 bg-[#1a1a1a] text-[#aaa] hover:text-white"
      >
        {copied ? <Check size={14} aria-hidden /> : <Copy size={14} aria-hidden />}
      </button>
    </div>
  );
}
