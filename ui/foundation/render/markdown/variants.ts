// The syntaxes the answer renderer understands.
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import type { Options } from 'react-markdown';
import { rehypeKatexCached } from './rehypeKatexCached';

export type MarkdownVariant = 'plain' | 'math' | 'chat';

type Plugins = Pick<Options, 'remarkPlugins' | 'rehypePlugins'>;

/**
 * Typesetting runs strictly first, then retries leniently, where KaTeX marks the faulty
 * parts in #cc0000, and shows the source in #cc0000 with the error as its tooltip when
 * even that fails (see rehypeKatexCached).
 */
export const KATEX_OPTIONS = { strict: 'error', errorColor: '#cc0000' } as const;

export const VARIANT_PLUGINS: Record<MarkdownVariant, Plugins> = {
  // CommonMark plus GitHub's tables, strikethrough, task lists, autolink literals and footnotes.
  plain: { remarkPlugins: [remarkGfm], rehypePlugins: [] },
  // CommonMark plus TeX math ($…$, $$ blocks and ```math fences); none of GitHub's extensions.
  math: { remarkPlugins: [remarkMath], rehypePlugins: [[rehypeKatexCached, KATEX_OPTIONS]] },
  // The assistant chat's answers: GitHub's extensions and TeX math together, so an answer
  // can hold a table of formulas.
  chat: { remarkPlugins: [remarkGfm, remarkMath], rehypePlugins: [[rehypeKatexCached, KATEX_OPTIONS]] },
};
