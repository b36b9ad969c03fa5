// Splits a Markdown text into top-level pieces that render, one by one, exactly as the
// whole text renders. A streamed answer then re-renders only its growing last piece.
//
// A piece ends at one or more blank lines followed by a line that starts in the first
// column and is not a list item: by then every list, quote and paragraph has ended. What
// can still run on is a fenced code block, a $$ block (math variant) or an HTML block of
// the kinds that span blank lines; those are followed line by line. Anything this simple
// reading cannot be sure of keeps the text whole: reference or footnote definitions (they
// reach across pieces) and fence-like lines inside indentation, quotes or lists.

import type { MarkdownVariant } from './variants';

type IsClosingLine = (line: string) => boolean;

const DEFINITION = /^[ \t>]*\[[^\]]+\]:/m;
// An empty list item; items with text are caught by CONTAINER_PREFIX.
const LIST_ITEM = /^(?:[*+-]|\d{1,9}[.)])(?:[ \t]|$)/;
const CONTAINER_PREFIX = /^(?:[ \t]|>|(?:[*+-]|\d{1,9}[.)])(?=[ \t]))+/;
const BLANK = /^[ \t]*$/;

// HTML blocks that run until an end marker, blank lines included.
const HTML_BLOCKS: [RegExp, RegExp][] = [
  [/^<(?:script|pre|style|textarea)(?:[ \t>]|$)/i, /<\/(?:script|pre|style|textarea)>/i],
  [/^<!--/, /-->/],
  [/^<\?/, /\?>/],
  [/^<![A-Za-z]/, />/],
  [/^<!\[CDATA\[/, /\]\]>/],
];

function repeatedAtLeast(character: string, count: number): IsClosingLine {
  const escaped = character === '$' ? '\\$' : character;
  const closing = new RegExp(`^ {0,3}${escaped}{${count},}[ \\t]*$`);
  return (line) => closing.test(line);
}

/** The closing test of a construct that this line opens, or null when it opens none. */
function openedBy(line: string, variant: MarkdownVariant): IsClosingLine | null {
  const fence = /^(`{3,})[^`]*$/.exec(line) ?? /^(~{3,})/.exec(line);
  if (fence) return repeatedAtLeast(fence[1][0], fence[1].length);
  const mathFence = variant === 'math' ? /^(\${2,})[^$]*$/.exec(line) : null;
  if (mathFence) return repeatedAtLeast('$', mathFence[1].length);
  for (const [start, end] of HTML_BLOCKS) {
    const opening = start.exec(line);
    if (opening) {
      // The end marker may already be on the opening line.
      return end.test(line.slice(opening[0].length)) ? null : (next) => end.test(next);
    }
  }
  return null;
}

export function splitBlocks(source: string, variant: MarkdownVariant): string[] {
  if (DEFINITION.test(source)) return [source];

  const lines = source.split('\n');
  const blocks: string[] = [];
  let blockStart = 0;
  let open: IsClosingLine | null = null;
  let afterBlank = false;
  let seenText = false;

  for (let i = 0; i < lines.length; i++) {
    const line = lines[i].endsWith('\r') ? lines[i].slice(0, -1) : lines[i];
    if (open) {
      if (open(line)) open = null;
      continue;
    }
    if (BLANK.test(line)) {
      // Blank lines before any text stay with the first piece.
      afterBlank = seenText;
      continue;
    }
    const prefix = CONTAINER_PREFIX.exec(line)?.[0] ?? '';
    if (prefix !== '') {
      // A fence or HTML block behind indentation or markers: its extent is not followed here.
      if (openedBy(line.slice(prefix.length), variant)) return [source];
    } else if (afterBlank && !LIST_ITEM.test(line)) {
      blocks.push(lines.slice(blockStart, i).join('\n'));
      blockStart = i;
    }
    afterBlank = false;
    seenText = true;
    if (prefix === '') open = openedBy(line, variant);
  }
  blocks.push(lines.slice(blockStart).join('\n'));
  return blocks;
}
