// Splits a Markdown text into top-level pieces that render, one by one, exactly as the
// whole text renders, so a streamed answer re-renders only its growing last piece.
//
// The Markdown parser itself (with the variant's syntax extensions) says where each
// top-level block ends; a piece runs from the end of one block to the end of the next,
// so the blank lines between two blocks lead the later piece (where the parser skips
// them) and never trail an open block (where a fence would take them in). Link reference and footnote definitions are the one thing
// that reaches from one block into another, so a text that holds one anywhere (inside a
// list item or a quote too) is kept whole.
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

export function splitBlocks(source: string, variant: MarkdownVariant): string[] {
  const tree = parserFor(variant).parse(source) as Parent;
  if (holdsDefinition(tree)) return [source];

  // A piece ends where a top-level block ends; the last piece also takes whatever follows.
  const pieces: string[] = [];
  let from = 0;
  for (const block of tree.children.slice(0, -1)) {
    const end = block.position?.end.offset;
    if (end === undefined) return [source];
    pieces.push(source.slice(from, end));
    from = end;
  }
  pieces.push(source.slice(from));
  return pieces;
}
