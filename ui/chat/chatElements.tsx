// The element styles of an assistant's answer in a bubble (the chat variant of the shared
// renderer). One module constant, so unchanged blocks of a streamed answer are not drawn
// again. Links open in the system browser: the host's link rule takes every link with the
// target "_blank".
import type { ComponentPropsWithoutRef } from 'react';
import type { Components } from 'react-markdown';
import { styledCode } from '../foundation/render';
import { CodeBlock } from './CodeBlock';

type Props<T extends keyof React.JSX.IntrinsicElements> = ComponentPropsWithoutRef<T> & { node?: unknown };

export const CHAT_ELEMENTS: Components = {
  h1: ({ node: _node, ...props }: Props<'h1'>) => <h1 className="mt-4 mb-2 text-lg font-semibold text-white first:mt-0" {...props} />,
  h2: ({ node: _node, ...props }: Props<'h2'>) => <h2 className="mt-4 mb-2 text-base font-semibold text-white first:mt-0" {...props} />,
  h3: ({ node: _node, ...props }: Props<'h3'>) => <h3 className="mt-3 mb-1.5 font-semibold text-white first:mt-0" {...props} />,
  h4: ({ node: _node, ...props }: Props<'h4'>) => <h4 className="mt-3 mb-1 font-semibold text-white first:mt-0" {...props} />,
  p: ({ node: _node, ...props }: Props<'p'>) => <p className="my-2 first:mt-0 last:mb-0" {...props} />,
  ul: ({ node: _node, ...props }: Props<'ul'>) => <ul className="my-2 list-disc space-y-1 pl-5 marker:text-[#888]" {...props} />,
  ol: ({ node: _node, ...props }: Props<'ol'>) => <ol className="my-2 list-decimal space-y-1 pl-5 marker:text-[#888]" {...props} />,
  blockquote: ({ node: _node, ...props }: Props<'blockquote'>) => <blockquote className="my-2 border-l-2 border-white/30 pl-3 text-[#bbb]" {...props} />,
  hr: ({ node: _node, ...props }: Props<'hr'>) => <hr className="my-3 border-white/15" {...props} />,
  a: ({ node: _node, children, ...props }: Props<'a'>) => (
    <a {...props} target="_blank" rel="noreferrer" className="text-blue-400 underline underline-offset-4 hover:text-blue-300">
      {children}
    </a>
  ),
  table: ({ node: _node, ...props }: Props<'table'>) => (
    <div className="my-3 overflow-x-auto rounded-md border border-white/10">
      <table className="w-full text-left text-[0.8rem]" {...props} />
    </div>
  ),
  thead: ({ node: _node, ...props }: Props<'thead'>) => <thead className="bg-[#1a1a1a] text-white" {...props} />,
  th: ({ node: _node, ...props }: Props<'th'>) => <th scope="col" className="px-3 py-2 font-semibold" {...props} />,
  td: ({ node: _node, ...props }: Props<'td'>) => <td className="border-t border-white/10 px-3 py-2" {...props} />,
  pre: CodeBlock,
  code: styledCode({
    block: 'font-mono',
    inline: 'rounded bg-[#1f1f1f] px-1 py-0.5 font-mono text-[0.85em] text-[#f0abfc]',
  }),
};
