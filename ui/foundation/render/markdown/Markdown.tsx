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
  /**
   * Puts each full group of finished pieces in a box the browser skips while it is off
   * screen (`content-visibility: auto`), so a very long text costs each frame about what
   * its visible part costs. The boxes keep margins from collapsing across them; off for
   * views that need the exact look of a whole render.
   */
  skipOffscreen?: boolean;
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

/** Blocks per group; a group whose blocks are all unchanged is skipped by React as a whole. */
const GROUP_SIZE = 64;

interface Block {
  source: string;
  tree: TreeOnce;
}

interface BlockGroupProps {
  blocks: Block[];
  /** Whether the group's first block follows an earlier one. */
  followsOthers: boolean;
  variant: MarkdownVariant;
  components?: Components;
  /** Drawn in a box of its own (every group of a text whose finished groups are skipped). */
  boxed: boolean;
  /** The box is skipped by layout while off screen. */
  skippable: boolean;
}

/** A full group: skipped by layout while off screen, with the room it takes before the browser laid it out once (then its last size is kept). */
const SKIPPED_GROUP_STYLE = { contentVisibility: 'auto', containIntrinsicSize: 'auto 2000px' } as const;
/** The group still filling: its blocks are laid out as the text's own children. */
const FILLING_GROUP_STYLE = { display: 'contents' } as const;

/**
 * Consecutive top-level pieces, drawn as they are (a fragment: the page gets no element
 * of its own for the group, unless the text's full groups are skipped off screen). A long
 * answer's finished groups stay the same from chunk to chunk, so React checks one group
 * instead of every block in it.
 */
const BlockGroup = memo(
  function BlockGroup({ blocks, followsOthers, variant, components, boxed, skippable }: BlockGroupProps) {
    const pieces = blocks.map(({ source, tree }, index) => (
      // Pieces only grow at the end, so a piece keeps its position as its key.
      <Fragment key={index}>
        {/* The same line break a whole render puts between top-level elements. */}
        {(followsOthers || index > 0) && '\n'}
        <MarkdownBlock source={source} tree={tree} variant={variant} components={components} />
      </Fragment>
    ));
    if (!boxed) return pieces;
    // The group still filling has a box too, one without layout of its own: a group
    // turning skippable then keeps its element, so React keeps its blocks as they are
    // (a new parent element would render and parse all 64 of them again).
    return <div style={skippable ? SKIPPED_GROUP_STYLE : FILLING_GROUP_STYLE}>{pieces}</div>;
  },
  (before, after) =>
    before.variant === after.variant &&
    before.components === after.components &&
    before.followsOthers === after.followsOthers &&
    before.boxed === after.boxed &&
    before.skippable === after.skippable &&
    before.blocks.length === after.blocks.length &&
    before.blocks.every((block, index) => block.source === after.blocks[index].source),
);

/**
 * Renders an answer or a document. The text is cut into top-level pieces that render
 * exactly as the whole text does; finished pieces of a growing text are neither parsed nor
 * typeset again, so a streamed answer costs only its newest piece.
 */
export function Markdown({ text, variant, components, className, skipOffscreen = false }: MarkdownProps) {
  const [splitters] = useState(() => ({ plain: new BlockSplitter('plain'), math: new BlockSplitter('math'), chat: new BlockSplitter('chat') }));
  const groups = useMemo(() => {
    const blocks = splitters[variant].splitParsed(text ?? '').map(({ source, tree }) => ({ source, tree: new TreeOnce(tree) }));
    const grouped: Block[][] = [];
    for (let at = 0; at < blocks.length; at += GROUP_SIZE) grouped.push(blocks.slice(at, at + GROUP_SIZE));
    return grouped;
  }, [splitters, text, variant]);
  return (
    <div className={['zandel-markdown', className].filter(Boolean).join(' ')}>
      {groups.map((blocks, index) => (
        <BlockGroup
          key={index}
          blocks={blocks}
          followsOthers={index > 0}
          variant={variant}
          components={components}
          boxed={skipOffscreen}
          // Only full groups before the last one: their pieces are finished.
          skippable={skipOffscreen && index < groups.length - 1}
        />
      ))}
    </div>
  );
}
