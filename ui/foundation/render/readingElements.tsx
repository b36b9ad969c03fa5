// The nine element styles of a document's reading mode, also used wherever a text is shown
// the same way (the rewrite tool's result). Every other element keeps the page's base style
// (lists without markers, links like the surrounding text, plain block quotes).
import type { ComponentPropsWithoutRef } from 'react';
import type { Components } from 'react-markdown';
import { styledCode } from './markdown';

type Props<T extends keyof React.JSX.IntrinsicElements> = ComponentPropsWithoutRef<T> & { node?: unknown };

export const READING_ELEMENTS: Components = {
  h1: ({ node: _node, ...props }: Props<'h1'>) => <h1 className="mb-6 border-b border-white/10 pb-4 font-display text-3xl font-bold text-white md:text-4xl" {...props} />,
  h2: ({ node: _node, ...props }: Props<'h2'>) => <h2 className="mt-8 mb-4 font-display text-2xl font-semibold text-white" {...props} />,
  h3: ({ node: _node, ...props }: Props<'h3'>) => <h3 className="mt-6 mb-3 font-display text-xl font-semibold text-white" {...props} />,
  p: ({ node: _node, ...props }: Props<'p'>) => <p className="mb-4 leading-8 text-[#cfcfcf]" {...props} />,
  table: ({ node: _node, ...props }: Props<'table'>) => (
    <div className="my-6 overflow-x-auto rounded-lg border border-white/10">
      <table className="w-full text-left text-sm" {...props} />
    </div>
  ),
  thead: ({ node: _node, ...props }: Props<'thead'>) => <thead className="bg-[#1a1a1a] text-white" {...props} />,
  th: ({ node: _node, ...props }: Props<'th'>) => <th className="px-4 py-3 font-semibold" {...props} />,
  td: ({ node: _node, ...props }: Props<'td'>) => <td className="border-t border-white/10 px-4 py-3 text-[#cfcfcf]" {...props} />,
  code: styledCode({
    block: 'my-4 block overflow-x-auto rounded-lg border border-white/10 bg-[#0a0a0a] p-4 font-mono text-sm text-[#eaeaea]',
    inline: 'rounded bg-[#1f1f1f] px-1.5 py-0.5 font-mono text-[0.85em] text-pink-400',
  }),
};
