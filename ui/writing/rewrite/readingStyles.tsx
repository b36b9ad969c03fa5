// The element styles of a document's reading mode, for rewritten text shown the same way.
// A module constant: the renderer reuses unchanged pieces only with the same map.
import type { Components } from 'react-markdown';
import { styledCode } from '../../foundation/render';

export const READING_STYLES: Components = {
  h1: ({ node: _node, ...props }) => <h1 className="mt-6 mb-4 border-b border-white/10 pb-3 text-3xl font-bold text-white first:mt-0" {...props} />,
  h2: ({ node: _node, ...props }) => <h2 className="mt-6 mb-3 text-2xl font-semibold text-white first:mt-0" {...props} />,
  h3: ({ node: _node, ...props }) => <h3 className="mt-5 mb-2 text-xl font-semibold text-white first:mt-0" {...props} />,
  p: ({ node: _node, ...props }) => <p className="mb-4 leading-8 text-[#d0d0d0]" {...props} />,
  table: ({ node: _node, ...props }) => (
    <div className="mb-4 overflow-x-auto rounded-lg border border-white/10">
      <table className="w-full text-left text-sm" {...props} />
    </div>
  ),
  thead: ({ node: _node, ...props }) => <thead className="bg-white/5 text-white" {...props} />,
  th: ({ node: _node, ...props }) => <th className="px-4 py-3 font-semibold" {...props} />,
  td: ({ node: _node, ...props }) => <td className="border-t border-white/10 px-4 py-3 text-[#d0d0d0]" {...props} />,
  code: styledCode({
    block: 'mb-4 block overflow-x-auto rounded-lg border border-white/10 bg-[#0a0a0a] p-4 font-mono text-sm text-[#e0e0e0]',
    inline: 'rounded bg-[#1e1e1e] px-1.5 py-0.5 font-mono text-[0.85em] text-pink-400',
  }),
};
