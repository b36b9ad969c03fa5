// Reads the members of one object inside a JSON text in the order they are written.
// JSON.parse builds plain objects, which list integer-like names ("1984", "42") first
// whatever their place in the text; a quiz or deck must keep the service's order.
import { getNodeValue, parseTree, type Node, type ParseError } from 'jsonc-parser';

/** Strict JSON: no comments, no trailing commas. */
const STRICT = { disallowComments: true, allowTrailingComma: false, allowEmptyContent: false } as const;

/**
 * The members of the object at `path` (member names from the root), in written order,
 * or null when the text is not JSON or there is no object at that path. A name written
 * twice keeps its first place and its last value, as JSON.parse does.
 */
export function orderedMembers(jsonText: string, path: readonly string[]): Array<[string, unknown]> | null {
  const errors: ParseError[] = [];
  const root = parseTree(jsonText, errors, STRICT);
  if (!root || errors.length > 0) return null;
  const target = path.length === 0 ? root : findObjectAt(root, path);
  if (!target || target.type !== 'object') return null;
  const members = new Map<string, unknown>();
  for (const property of target.children ?? []) {
    const [nameNode, valueNode] = property.children ?? [];
    if (!nameNode || !valueNode) continue;
    members.set(String(nameNode.value), getNodeValue(valueNode));
  }
  return [...members];
}

// Of a name written twice, JSON.parse keeps the last value: follow the last one too.
function findObjectAt(root: Node, path: readonly string[]): Node | undefined {
  let node: Node | undefined = root;
  for (const name of path) {
    if (!node || node.type !== 'object') return undefined;
    const matches: Node[] = (node.children ?? []).filter((property) => property.children?.[0]?.value === name);
    const last: Node | undefined = matches[matches.length - 1];
    node = last?.children?.[1];
  }
  return node;
}
