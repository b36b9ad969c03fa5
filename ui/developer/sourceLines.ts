// Highlighting of long sources one block of lines at a time: a block's text is split into
// tokens by the Python grammar and the token tree is cut into lines, each line a list of
// pieces of text with the token kinds they belong to.
// The import rule's resolver does not read package export maps; both paths are exported by the package.
// eslint-disable-next-line import/no-unresolved
import { refractor } from 'refractor/core';
// eslint-disable-next-line import/no-unresolved
import python from 'refractor/python';

refractor.register(python);

export interface LinePiece {
  text: string;
  /** Token kinds from the outermost to the innermost, such as ["token", "string"]. */
  kinds: string[];
}

interface TreeNode {
  type: string;
  value?: string;
  properties?: { className?: unknown };
  children?: TreeNode[];
}

function classesOf(node: TreeNode): string[] {
  const names = node.properties?.className;
  return Array.isArray(names) ? names.map(String) : [];
}

/** Cuts a token tree into lines at its line breaks, keeping each piece's token kinds. */
export function treeToLines(root: TreeNode): LinePiece[][] {
  const lines: LinePiece[][] = [[]];
  const walk = (node: TreeNode, kinds: string[]) => {
    if (node.type === 'text') {
      const parts = (node.value ?? '').split('\n');
      parts.forEach((part, index) => {
        if (index > 0) lines.push([]);
        if (part !== '') lines[lines.length - 1].push({ text: part, kinds });
      });
      return;
    }
    const inner = node.type === 'element' ? [...kinds, ...classesOf(node)] : kinds;
    for (const child of node.children ?? []) walk(child, inner);
  };
  walk(root, []);
  return lines;
}

/** The highlighted lines of a block of Python text (lines joined by "\n"). */
export function highlightPythonLines(text: string): LinePiece[][] {
  return treeToLines(refractor.highlight(text, 'python') as unknown as TreeNode);
}
