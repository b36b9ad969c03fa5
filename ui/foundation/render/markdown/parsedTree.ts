// Hands the renderer a tree parsed already, in place of parsing the text again: the block
// splitter has parsed every piece it cuts, so a piece is parsed once, not twice.
import type { Root } from 'mdast';
import type { Processor } from 'unified';

/**
 * A piece's tree, given out once: the renderer takes it for one render and nothing keeps
 * it afterwards (the pieces and their props stay in memory as long as the text is shown,
 * and a long document's trees are many times its size). A render that finds it taken
 * parses the source.
 */
export class TreeOnce {
  constructor(private tree: Root | undefined) {}

  take(): Root | undefined {
    const tree = this.tree;
    this.tree = undefined;
    return tree;
  }
}

/** A remark plugin, given after the variant's syntax plugins: their parser yields `tree`. */
export function parsedTree(this: Processor, tree: Root) {
  this.parser = () => tree;
}
