import { render } from '@testing-library/react';
import ReactMarkdown from 'react-markdown';
import remarkParse from 'remark-parse';
import { unified } from 'unified';
import { Markdown } from './Markdown';
import { BlockSplitter, splitBlocks } from './splitBlocks';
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

/** The markup with each element's attributes in name order. */
function withSortedAttributes(html: string): string {
  const template = document.createElement('template');
  template.innerHTML = html;
  for (const element of template.content.querySelectorAll('*')) {
    const attributes = Array.from(element.attributes, ({ name, value }) => [name, value] as const).sort(([a], [b]) => a.localeCompare(b));
    for (const [name] of attributes) element.removeAttribute(name);
    for (const [name, value] of attributes) element.setAttribute(name, value);
  }
  return template.innerHTML;
}

/** The markup of a text drawn with its groups in boxes (skipOffscreen), with the boxes taken out. */
function withoutGroupBoxes(container: HTMLElement): string {
  const copy = container.cloneNode(true) as HTMLElement;
  for (const box of copy.querySelectorAll('.zandel-markdown > div')) box.replaceWith(...box.childNodes);
  return copy.innerHTML;
}

/**
 * Renders every prefix a stream of `chunkSize` pieces would show, each compared with a whole
 * render; with `skipOffscreen`, the groups' boxes taken out first.
 */
function expectStreamMatchesWholeRenders(text: string, variant: MarkdownVariant, chunkSize: number, skipOffscreen = false): HTMLElement {
  const { container, rerender } = render(<Markdown text="" variant={variant} skipOffscreen={skipOffscreen} />);
  for (let end = chunkSize; end < text.length + chunkSize; end += chunkSize) {
    const shown = text.slice(0, end);
    rerender(<Markdown text={shown} variant={variant} skipOffscreen={skipOffscreen} />);
    // React leaves an empty style attribute behind where an element it keeps loses its
    // style (a formula that was faulty a chunk earlier), and sets the attributes of an
    // element it keeps in another order; neither shows.
    const markup = skipOffscreen ? withoutGroupBoxes(container) : container.innerHTML;
    const streamed = withSortedAttributes(markup.replaceAll(' style=""', ''));
    expect(streamed, `after ${JSON.stringify(shown)}`).toBe(withSortedAttributes(wholeRender(shown, variant)));
  }
  return container;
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
  // Definitions the old hand-written scan misread: a label with an escaped bracket, and a definition inside a list item.
  ['a definition whose label holds an escaped bracket', 'plain', 'Intro.\n\n[a\\]]: /u\n\n[a\\]]\n\nEnd.'],
  ['a definition whose label holds an escaped bracket (math)', 'math', '[a\\]]: /u\n\n[a\\]] and $x$'],
  ['a definition inside a list item', 'plain', '- [a]: /u\n\n[a]\n\nMore [a].'],
  ['a definition inside a quote', 'math', '> [b]: https://example.com/b\n\nSee [b].'],
  ['an open fence in a list item, then a quote holding a list', 'plain', '> - a\n>\n>   b\n\n- x\n\n  ```\n  y\n\n<div>\n\n*html*\n\n</div>\n\nz'],
  // What a growing answer does: text appended to a block, a formula cut between chunks, a
  // block that only ends (or turns into another kind) once later lines arrive.
  ['appended text that turns a heading marker into paragraph text', 'math', 'Para\n#\n\nNext\n#x more\n\nEnd $z$.'],
  ['formulas cut between chunks', 'math', 'Roots $x_{1,2} = \\frac{-b \\pm \\sqrt{b^2-4ac}}{2a}$ and $$\n\\sum_{k=1}^{n} k\n$$ then $y$.\n\nNext $\\alpha$.'],
  ['a display block that only ends later', 'math', 'Start.\n\n$$\na\n\nb = c\n$$\n\nAfter $d$.\n\n$$\nopen'],
  ['a paragraph that becomes a setext heading and a list that goes on', 'plain', 'Title\n---\n\n- a\n- b\n\n  still b\n\nEnd | x\n--|--\n1 | 2'],
  // The chat variant: GitHub's extensions and math in one answer, as a model streams it.
  ['a chat answer with a table of formulas, code, a list and a display block', 'chat', '## Comparison\n\n| Algorithm | Average |\n|---|---|\n| insertion | $O(n^2)$ |\n| merge | $O(n \\log n)$ |\n\n1. first ~~old~~\n2. second\n\n```python\ndef f(xs):\n\n    return xs\n```\n\n$$\n\\sum_{k=1}^{n} k\n$$\n\nSee www.example.com.'],
  ['a paragraph that turns into a table header, then a task list', 'chat', 'Cost $a$ | b\n--- | ---\n1 | $c$\n\n- [x] done\n- [ ] open $d$\n\n> quote\n\nEnd.'],
  ['an unclosed fence and an unclosed display block in a chat answer', 'chat', 'Text $x$\n\n```js\nlet a = 1;\n\n$$\nnot math\n\n| a |\n|---|'],
  ['an indented code block and a setext heading', 'plain', 'Title\n=====\n\n    indented\n\n    code\n\npara\n    lazy\n\n1. one\n2. two\n\n3) other list'],
];

describe('piecewise rendering', () => {
  it.each(tricky)('shows what a whole render shows for %s, chunk after chunk', (_case, variant, text) => {
    expectStreamMatchesWholeRenders(text, variant, 3);
    // A whole render for every chunk of the longest cases takes seconds on a busy machine.
  }, 30_000);

  it('shows what a whole render shows for a chat answer of several groups drawn in boxes, chunk after chunk', () => {
    // 72 short blocks: a full group and a filling one by the end; a formula every sixth block.
    const text = Array.from({ length: 24 }, (_, i) => `- item${i % 2 === 0 ? ` $x_${i}$` : ''}\n\n${i}. step\n\n| a |\n|---|\n| ${i} |\n\n`).join('');
    const container = expectStreamMatchesWholeRenders(text, 'chat', 97, true);
    expect(Array.from(container.querySelectorAll<HTMLElement>('.zandel-markdown > div'), (box) => box.style.display || box.style.contentVisibility)).toEqual(['auto', 'contents']);
  }, 120_000);

  it.each(tricky)('splits %s incrementally into the pieces of a whole split', (_case, variant, text) => {
    for (const chunkSize of [1, 2, 7]) {
      const splitter = new BlockSplitter(variant);
      for (let end = chunkSize; end < text.length + chunkSize; end += chunkSize) {
        const shown = text.slice(0, end);
        expect(splitter.split(shown), `chunks of ${chunkSize}, after ${JSON.stringify(shown)}`).toEqual(splitBlocks(shown, variant));
      }
    }
  }, 30_000);

  /** A syntax tree as JSON without its source positions. */
  const withoutPositions = (tree: unknown) => JSON.stringify(tree, (key, value: unknown) => (key === 'position' ? undefined : value));

  it.each(tricky)('gives each piece of %s the tree the piece alone parses to', (_case, variant, text) => {
    const parser = unified().use(remarkParse).use(VARIANT_PLUGINS[variant].remarkPlugins ?? []);
    const splitter = new BlockSplitter(variant);
    let compared = 0;
    for (let end = 3; end < text.length + 3; end += 3) {
      const shown = text.slice(0, end);
      for (const { source, tree } of splitter.splitParsed(shown)) {
        if (!tree) continue;
        expect(withoutPositions(tree), `${JSON.stringify(source)} in ${JSON.stringify(shown)}`).toBe(withoutPositions(parser.parse(source)));
        compared++;
      }
    }
    expect(compared).toBeGreaterThan(0);
  });

  it('starts over when the text changes before its growing end', () => {
    const splitter = new BlockSplitter('math');
    splitter.split('# One\n\nTwo $a$.\n\nThree.\n\nFour');
    for (const text of ['# Uno\n\nTwo $a$.\n\nThree.\n\nFour more', 'Short', '', '- [x]: /u\n\n[x]\n\nok\n\nmore']) {
      expect(splitter.split(text), JSON.stringify(text)).toEqual(splitBlocks(text, 'math'));
    }
  });

  it('cuts an answer where the parser starts each top-level block', () => {
    expect(splitBlocks('\n# A\ntext\n\n```\nx\n\ny\n```\n\n- a\n\n- b\n\nEnd', 'math')).toEqual([
      '\n# A',
      '\ntext',
      // The fence runs over its blank line; the loose list is one block.
      '\n\n```\nx\n\ny\n```',
      '\n\n- a\n\n- b',
      '\n\nEnd',
    ]);
  });

  it.each([
    ['a definition after its use', 'A [link][x].\n\nMore.\n\n[x]: https://example.com'],
    ['a label with an escaped bracket', '[a\\]]: /u\n\n[a\\]]'],
    ['a definition inside a list item', '- [a]: /u\n\n[a]'],
    ['a footnote definition', 'Note[^1].\n\n[^1]: The note.'],
  ])('keeps the text whole for %s', (_case, text) => {
    expect(splitBlocks(text, 'plain')).toEqual([text]);
  });
});
