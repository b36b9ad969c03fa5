// The element styles of a document's reading mode, for rewritten text shown the same way
// (the documents feature keeps its own copy inside its folder; the two must look alike).
// A module constant: the renderer reuses unchanged pieces only with the same map.
import type { Components } from 'react-markdown';
import { styledCode } from '../../foundation/render';

export const READING_STYLES: Components = {
  h1: ({ node: _node, ...props }) => <h1 className="mb-6 border-b border-white/10 pb-4 font-display text-3xl font-bold text-white md:text-4xl" {...props} />,
  h2: ({ node: _node, ...props }) => <h2 className="mt-8 mb-4 font-display text-2xl font-semibold text-white" {...props} />,
  h3: ({ node: _node, ...props }) => <h3 className="mt-6 mb-3 font-display text-xl font-semibold text-white" {...props} />,
  p: ({ node: _node, ...props }) => <p className="mb-4 leading-8 text-[#cfcfcf]" {...props} />,
  table: ({ node: _node, ...props }) => (
    <div className="my-6 overflow-x-auto rounded-lg border border-white/10">
      <table className="w-full text-left text-sm" {...props} />
    </div>
  ),
  thead: ({ node: _node, ...props }) => <thead className="bg-[#1a1a1a] text-white" {...props} />,
  th: ({ node: _node, ...props }) => <th className="px-4 py-3 font-semibold" {...props} />,
  td: ({ node: _node, ...props }) => <td className="border-t border-white/10 px-4 py-3 text-[#cfcfcf]" {...props} />,
  code: styledCode({
    block: 'my-4 block overflow-x-auto rounded-lg border border-white/10 bg-[#0a0a0a] p-4 font-mono text-sm text-[#eaeaea]',
    inline: 'rounded bg-[#1f1f1f] px-1.5 py-0.5 font-mono text-[0.85em] text-pink-400',
  }),
};
