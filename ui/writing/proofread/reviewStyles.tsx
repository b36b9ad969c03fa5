// The compact element styles of a review card's explanation. A module constant: the
// renderer reuses unchanged pieces only with the same map.
import type { Components } from 'react-markdown';
import { styledCode } from '../../foundation/render';

export const REVIEW_STYLES: Components = {
  h3: ({ node: _node, ...props }) => <h3 className="mt-3 mb-1 font-medium text-[#d8d8d8] first:mt-0" {...props} />,
  p: ({ node: _node, ...props }) => <p className="mb-2 last:mb-0" {...props} />,
  ul: ({ node: _node, ...props }) => <ul className="mb-2 list-disc pl-5" {...props} />,
  li: ({ node: _node, ...props }) => <li className="mb-1" {...props} />,
  strong: ({ node: _node, ...props }) => <strong className="font-semibold text-[#e6e6e6]" {...props} />,
  code: styledCode({
    block: 'my-2 block overflow-x-auto rounded-md border border-white/10 bg-[#0a0a0a] p-3 font-mono text-[11px] text-[#e0e0e0]',
    inline: 'rounded bg-cyan-400/10 px-1 py-0.5 font-mono text-[11px] text-cyan-300',
  }),
};
