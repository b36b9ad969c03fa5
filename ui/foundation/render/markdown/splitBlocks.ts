// Splits a Markdown text into top-level pieces that render, one by one, exactly as the
// whole text renders, so a streamed answer re-renders only its growing last piece.
//
// The Markdown parser itself (with the variant's syntax extensions) says where each
// top-level block ends; a piece runs from the end of one block to the end of the next,
// so the blank lines between two blocks lead the later piece (where the parser skips
// them) and never trail an open block (where a fence would take them in). Link reference and footnote definitions are the one thing
// that reaches from one block into another, so a text that holds one anywhere (inside a
// list item or a quote too) is kept whole.
import type { Root } from 'mdast';
import type { Node, Parent } from 'unist';
import remarkParse from 'remark-parse';
import { unified, type Processor } from 'unified';
import { VARIANT_PLUGINS, type MarkdownVariant } from './variants';

const parsers = new Map<MarkdownVariant, Processor>();

/** The parser of a variant: CommonMark plus the variant's extensions, as the renderer reads it. */
function parserFor(variant: MarkdownVariant): Processor {
  let parser = parsers.get(variant);
  if (!parser) {
    parser = unified()
      .use(remarkParse)
      .use(VARIANT_PLUGINS[variant].remarkPlugins ?? [])
      .freeze() as unknown as Processor;
    parsers.set(variant, parser);
  }
  return parser;
}

function hasChildren(node: Node): node is Parent {
  return Array.isArray((node as Partial<Parent>).children);
}

/** True when the tree holds a definition that other blocks may refer to. */
function holdsDefinition(node: Node): boolean {
  if (node.type === 'definition' || node.type === 'footnoteDefinition') return true;
  return hasChildren(node) && node.children.some(holdsDefinition);
}

/** The top-level blocks of a text, or null when it must stay whole. */
function topBlocks(source: string, variant: MarkdownVariant): Root['children'] | null {
  const tree = parserFor(variant).parse(source) as Root;
  return holdsDefinition(tree) ? null : tree.children;
}

/** Cuts a text at the ends of all its blocks but the last; null when a block has no position. */
function piecesAt(source: string, blocks: Node[]): string[] | null {
  // A piece ends where a top-level block ends; the last piece also takes whatever follows.
  const pieces: string[] = [];
  let from = 0;
  for (const block of blocks.slice(0, -1)) {
    const end = block.position?.end.offset;
    if (end === undefined) return null;
    pieces.push(source.slice(from, end));
    from = end;
  }
  pieces.push(source.slice(from));
  return pieces;
}

/**
 * A piece of a text, with the syntax tree the parser made of it when the split parsed it
 * (the renderer then need not parse it again).
 */
export interface Piece {
  source: string;
  tree?: Root;
}

export function splitBlocks(source: string, variant: MarkdownVariant): string[] {
  const blocks = topBlocks(source, variant);
  return (blocks && piecesAt(source, blocks)) ?? [source];
}

/**
 * Splits a text that grows at its end (a streamed answer) without parsing its finished
 * blocks again: each call parses only the text after the last finished block, so a chunk
 * costs the same however long the answer already is. The pieces are those splitBlocks
 * gives. A text that does not begin with the finished blocks of the previous call is
 * split from scratch.
 *
 * A block is finished once the first line of the block after it is complete (a line
 * feed follows): the parser reads line by line and never reopens a closed block, so
 * nothing appended later can change it. Until then, the line that closed it may still
 * turn out to continue it ("#" is a heading, "#x" continues a paragraph).
 */
export class BlockSplitter {
  private finished: string[] = [];
  /** The text of the finished pieces, joined. */
  private finishedText = '';
  /** A definition was seen: the text is split in full every time, like splitBlocks. */
  private whole = false;

  constructor(private readonly variant: MarkdownVariant) {}

  split(text: string): string[] {
    return this.splitParsed(text).map((piece) => piece.source);
  }

  /**
   * The pieces `split` gives; those parsed in this call come with their tree, which is the
   * tree the piece alone parses to (a block's tree does not depend on the blocks around it
   * in a text without definitions), save for the source positions.
   */
  splitParsed(text: string): Piece[] {
    if (!text.startsWith(this.finishedText)) {
      this.finished = [];
      this.finishedText = '';
      this.whole = false;
    }
    const whole = () => splitBlocks(text, this.variant).map((source) => ({ source }));
    if (this.whole) return whole();

    const tail = text.slice(this.finishedText.length);
    const blocks = topBlocks(tail, this.variant);
    const sources = blocks && piecesAt(tail, blocks);
    if (!blocks || !sources) {
      this.whole = true;
      return whole();
    }
    // A text of blank lines has no block: its one piece parses to an empty tree.
    const pieces: Piece[] = sources.map((source, index) => ({
      source,
      tree: { type: 'root', children: blocks.length === 0 ? [] : [blocks[index]] },
    }));
    // Pieces followed by a block whose first line is complete are finished.
    let done = 0;
    while (done < blocks.length - 1) {
      const nextStart = blocks[done + 1].position?.start.offset;
      if (nextStart === undefined || tail.indexOf('\n', nextStart) === -1) break;
      done++;
    }
    const finishedBefore = this.finished.map((source) => ({ source }));
    if (done > 0) {
      const newlyFinished = sources.slice(0, done);
      this.finished = [...this.finished, ...newlyFinished];
      this.finishedText = text.slice(0, this.finishedText.length + newlyFinished.join('').length);
    }
    return [...finishedBefore, ...pieces];
  }
}
