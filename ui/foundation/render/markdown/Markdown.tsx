import { Fragment, memo, useMemo, useState } from 'react';
import ReactMarkdown, { type Components } from 'react-markdown';
import 'katex/dist/katex.min.css';
import './markdown.css';
import { parsedTree, TreeOnce } from './parsedTree';
import { BlockSplitter } from './splitBlocks';
import { VARIANT_PLUGINS, type MarkdownVariant } from './variants';

export interface MarkdownProps {
  /** The Markdown source; an absent text renders nothing. */
  text: string | null | undefined;
  variant: MarkdownVariant;
  /**
   * The calling view's element rules; elements without a rule keep the base style.
   * Pass the same object on every render (a module constant), so unchanged pieces of a
   * streamed answer are not rendered again. A `span` rule also gets each formula's outer
   * span, whose KaTeX markup comes as `dangerouslySetInnerHTML`: pass that prop on.
   */
  components?: Components;
  className?: string;
}

interface BlockProps {
  source: string;
  /** The source's syntax tree when the splitter made it; the source is parsed otherwise. */
  tree: TreeOnce;
  variant: MarkdownVariant;
  components?: Components;
}

/**
 * One top-level piece. Raw HTML stays literal text (no raw-HTML plugin), and react-markdown's
 * default address check empties every link or image address whose scheme is not http,
 * https, irc, ircs, mailto or xmpp.
 */
const MarkdownBlock = memo(
  function MarkdownBlock({ source, tree: parsed, variant, components }: BlockProps) {
    const { remarkPlugins, rehypePlugins } = VARIANT_PLUGINS[variant];
    const tree = parsed.take();
    return (
      <ReactMarkdown
        remarkPlugins={tree ? [...(remarkPlugins ?? []), [parsedTree, tree]] : remarkPlugins}
        rehypePlugins={rehypePlugins}
        components={components}
      >
        {source}
      </ReactMarkdown>
    );
  },
  // The tree follows from the source: a piece whose source is unchanged shows the same.
  (before, after) => before.source === after.source && before.variant === after.variant && before.components === after.components,
);

/**
 * Renders an answer or a document. The text is cut into top-level pieces that render
 * exactly as the whole text does; finished pieces of a growing text are neither parsed nor
 * typeset again, so a streamed answer costs only its newest piece.
 */
export function Markdown({ text, variant, components, className }: MarkdownProps) {
  const [splitters] = useState(() => ({ plain: new BlockSplitter('plain'), math: new BlockSplitter('math'), chat: new BlockSplitter('chat') }));
  const blocks = useMemo(
    () => splitters[variant].splitParsed(text ?? '').map(({ source, tree }) => ({ source, tree: new TreeOnce(tree) })),
    [splitters, text, variant],
  );
  return (
    <div className={['zandel-markdown', className].filter(Boolean).join(' ')}>
      {blocks.map(({ source, tree }, index) => (
        // Pieces only grow at the end, so a piece keeps its position as its key.
        <Fragment key={index}>
          {/* The same line break a whole render puts between top-level elements. */}
          {index > 0 && '\n'}
          <MarkdownBlock source={source} tree={tree} variant={variant} components={components} />
        </Fragment>
      ))}
    </div>
  );
}
