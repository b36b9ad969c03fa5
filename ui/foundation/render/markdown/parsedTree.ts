// A remark plugin that hands the renderer a tree parsed already, in place of parsing the
// text again: the block splitter has parsed every piece it cuts, so a piece is parsed
// once, not twice. Given after the variant's syntax plugins, it replaces their parser.
import type { Root } from 'mdast';
import type { Processor } from 'unified';

export function parsedTree(this: Processor, tree: Root) {
  this.parser = () => tree;
}
