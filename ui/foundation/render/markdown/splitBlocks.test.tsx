import { render } from '@testing-library/react';
import ReactMarkdown from 'react-markdown';
import { Markdown } from './Markdown';
import { splitBlocks } from './splitBlocks';
import { VARIANT_PLUGINS, type MarkdownVariant } from './variants';

function wholeRender(text: string, variant: MarkdownVariant): string {
  const { remarkPlugins, rehypePlugins } = VARIANT_PLUGINS[variant];
  const { container, unmount } = render(
    <div className="zandel-markdown">
      <ReactMarkdown remarkPlugins={remarkPlugins} rehypePlugins={rehypePlugins}>
        {text}
      </ReactMarkdown>
    </div>,
  );
  const html = container.innerHTML;
  unmount();
  return html;
}

/** Renders every prefix a stream of `chunkSize` pieces would show, each compared with a whole render. */
function expectStreamMatchesWholeRenders(text: string, variant: MarkdownVariant, chunkSize: number) {
  const { container, rerender } = render(<Markdown text="" variant={variant} />);
  for (let end = chunkSize; end < text.length + chunkSize; end += chunkSize) {
    const shown = text.slice(0, end);
    rerender(<Markdown text={shown} variant={variant} />);
    expect(container.innerHTML, `after ${JSON.stringify(shown)}`).toBe(wholeRender(shown, variant));
  }
}

const tricky: [string, MarkdownVariant, string][] = [
  ['a $$ block with a blank line, spanning chunks', 'math', 'Intro $x$.\n\n$$\na^2\n\n= b\n$$\n\nAfter the block.\n\n$$$\nunclosed'],
  ['a loose list and a paragraph after it', 'math', '- one\n\n- two\n\n  more of two\n\nPlain text.\n\n1. first\n\n2) second\n'],
  ['a fenced block with blank lines and a fence-like line', 'plain', 'Code:\n\n````py\nx = 1\n\n```\nstill code\n````\n\nDone.\n\n~~~\nopen to the end\n\ntext'],
  ['footnotes and a reference definition', 'plain', 'See the note[^1] and [the site][s].\n\n[^1]: The note.\n\n[s]: https://example.com\n\nEnd.'],
  ['an HTML comment over blank lines', 'plain', 'Before\n\n<!-- start\n\n# not a heading\n\n-->\n\n# Heading'],
  ['a fence indented by two spaces', 'plain', 'Intro\n\n  ```\ncode\n\nstill code\n  ```\n\nAfter.'],
  ['a fence inside a list item', 'math', '- item\n\n  ```\n  a\n\n```\n\ncode?\n\n```\n\nText.'],
  ['a table, strikethrough and leading blank lines', 'plain', '\n\n| a | b |\n|---|---|\n| 1 | ~2~ |\n\n> quote\n\n> second quote\n\nwww.example.com'],
  ['a faulty formula between paragraphs', 'math', 'One $\\frac{1}{$ two.\n\n$$\n\\foo\n$$\n\nThree $y$.'],
];

describe('piecewise rendering', () => {
  it.each(tricky)('shows what a whole render shows for %s, chunk after chunk', (_case, variant, text) => {
    expectStreamMatchesWholeRenders(text, variant, 3);
  });

  it('cuts an answer at paragraph boundaries outside fences', () => {
    expect(splitBlocks('# A\ntext\n\n```\nx\n\ny\n```\n\n- a\n\n- b\n\nEnd', 'math')).toEqual([
      '# A\ntext\n',
      // Never cut before a list item: it may belong to the list above.
      '```\nx\n\ny\n```\n\n- a\n\n- b\n',
      'End',
    ]);
  });

  it('keeps the text whole when definitions reach across pieces', () => {
    const text = 'A [link][x].\n\nMore.\n\n[x]: https://example.com';
    expect(splitBlocks(text, 'plain')).toEqual([text]);
  });
});
