import { render } from '@testing-library/react';
import ReactMarkdown, { type Components } from 'react-markdown';
import rehypeKatex from 'rehype-katex';
import remarkMath from 'remark-math';
import { Markdown } from './Markdown';
import { styledCode } from './codeRule';
import { KATEX_OPTIONS, type MarkdownVariant } from './variants';

function renderMarkdown(text: string | undefined, variant: MarkdownVariant, components?: Components) {
  return render(<Markdown text={text} variant={variant} components={components} />).container.firstElementChild as HTMLElement;
}

describe('syntax of the two variants', () => {
  const table = '| a | b |\n|---|---|\n| 1 | 2 |';

  it('renders a table in the plain variant and a paragraph with bars in the math variant', () => {
    expect(renderMarkdown(table, 'plain').querySelectorAll('table td')).toHaveLength(2);
    const math = renderMarkdown(table, 'math');
    expect(math.querySelector('table')).toBeNull();
    expect(math.querySelector('p')).toHaveTextContent('| a | b | |---|---| | 1 | 2 |');
  });

  it.each(['~one~', '~~two~~'])('strikes %s through in plain only', (struck) => {
    expect(renderMarkdown(`a ${struck} b`, 'plain').querySelector('del')).toHaveTextContent(struck.replaceAll('~', ''));
    const math = renderMarkdown(`a ${struck} b`, 'math');
    expect(math.querySelector('del')).toBeNull();
    expect(math).toHaveTextContent(`a ${struck} b`);
  });

  it('renders task lists, bare addresses and footnotes in plain, none of them in math', () => {
    const text = '- [x] done\n- [ ] todo\n\nSee www.example.com and the note[^1]\n\n[^1]: The note.';
    const plain = renderMarkdown(text, 'plain');
    const boxes = plain.querySelectorAll<HTMLInputElement>('input[type=checkbox]');
    expect(Array.from(boxes, (box) => box.checked)).toEqual([true, false]);
    expect(plain.querySelector('a[href="http://www.example.com"]')).not.toBeNull();
    expect(plain.querySelector('section[data-footnotes] li')).toHaveTextContent('The note.');

    const math = renderMarkdown(text, 'math');
    expect(math.querySelector('input, section, a')).toBeNull();
    expect(math).toHaveTextContent('[x] done');
  });

  it('renders tables, formulas inside them, strikethrough, task lists and bare addresses together in the chat variant', () => {
    const chat = renderMarkdown('| a | $x^2$ |\n|---|---|\n| ~~1~~ | $\\frac{1}{2}$ |\n\n- [x] done\n\nSee www.example.com and $5 or $6.', 'chat');
    expect(chat.querySelectorAll('table th')).toHaveLength(2);
    expect(chat.querySelectorAll('table .katex')).toHaveLength(2);
    expect(chat.querySelector('td del')).toHaveTextContent('1');
    expect(chat.querySelector<HTMLInputElement>('input[type=checkbox]')?.checked).toBe(true);
    expect(chat.querySelector('a[href="http://www.example.com"]')).not.toBeNull();
    // The dollar syntax of the math variant: the text between two prices is a formula.
    expect(chat.querySelector('p:last-child annotation')).toHaveTextContent('5 or');
  });

  it('renders nothing for an absent or empty text', () => {
    expect(renderMarkdown(undefined, 'plain')).toBeEmptyDOMElement();
    expect(renderMarkdown('', 'math')).toBeEmptyDOMElement();
  });
});

describe('mathematics', () => {
  it('typesets the text between two prices as a formula, as the dollar syntax says', () => {
    const paragraph = renderMarkdown('It costs $5 and $10 today.', 'math').querySelector('p') as HTMLElement;
    expect(paragraph.querySelectorAll('.katex')).toHaveLength(1);
    expect(paragraph.querySelector('annotation')).toHaveTextContent('5 and');
    expect(paragraph.lastChild?.textContent).toBe('10 today.');
  });

  it.each([
    ['a lone dollar sign', 'Only $5 here.', 'Only $5 here.'],
    ['escaped dollar signs', 'From \\$3 to \\$4.', 'From $3 to $4.'],
  ])('keeps %s as ordinary characters', (_case, text, shown) => {
    const rendered = renderMarkdown(text, 'math');
    expect(rendered.querySelector('.katex, .katex-error')).toBeNull();
    expect(rendered).toHaveTextContent(shown);
  });

  it('typesets $$ blocks and ```math fences in display style', () => {
    const rendered = renderMarkdown('$$\nx^2\n$$\n\n```math\ny_1\n```', 'math');
    expect(rendered.querySelectorAll('.katex-display')).toHaveLength(2);
    expect(rendered.querySelector('pre')).toBeNull();
  });

  it.each([
    ['an unknown command, marked by the lenient pass', 'Bad $\\foo{x}+1$ then text.', '.katex [style*="color"]', '\\foo'],
    ['a formula that fails leniently too, shown as source', 'Bad $x^$ then text.', '.katex-error', 'x^'],
  ])('shows %s in #cc0000 and still renders the text after it', (_case, text, faulty, faultyText) => {
    const rendered = renderMarkdown(text, 'math');
    const marked = rendered.querySelector<HTMLElement>(faulty);
    expect(marked).toHaveTextContent(faultyText);
    expect(marked?.style.color).toBe('rgb(204, 0, 0)');
    expect(rendered.querySelector('p')?.lastChild?.textContent).toBe(' then text.');
  });

  /** The DOM as a browser reads it: tags, namespaces, attributes and text, styles as parsed. */
  function domOf(node: Node): string {
    if (node.nodeType === Node.TEXT_NODE) return JSON.stringify((node as Text).data);
    if (!(node instanceof Element)) return '';
    const attributes = Array.from(node.attributes, ({ name, value }) =>
      name === 'style' ? `style=${(node as HTMLElement).style.cssText}` : `${name}=${value}`,
    ).sort();
    return `<${node.namespaceURI} ${node.localName} ${attributes.join(' ')}>${Array.from(node.childNodes, domOf).join('')}</>`;
  }

  it.each([
    ['inline and display formulas', 'Roots $x_{1,2} = \\frac{-b \\pm \\sqrt{b^2-4ac}}{2a}$ and\n$$\n\\sum_{k=1}^{n} k\n$$'],
    ['a ```math fence', '```math\n\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}\n```'],
    ['characters that markup must escape', '$a < b \\;\\&\\; c > d$ and $\\text{<b>"x"</b> \\&amp;}$'],
    ['faulty formulas', 'Bad $\\foo{x}+1$, $x^$ and $\\frac{1}{$ end.'],
  ])('shows %s exactly as a render with rehype-katex does', (_case, text) => {
    const ours = renderMarkdown(text, 'math');
    const reference = render(
      <div className="zandel-markdown">
        <ReactMarkdown remarkPlugins={[remarkMath]} rehypePlugins={[[rehypeKatex, KATEX_OPTIONS]]}>
          {text}
        </ReactMarkdown>
      </div>,
    ).container.firstElementChild as HTMLElement;
    expect(ours.querySelectorAll('.katex, .katex-error').length).toBeGreaterThan(0);
    expect(domOf(ours)).toBe(domOf(reference));
  });

  it.each([
    ['markup in a text command', '$\\text{<img src=x onerror=alert(1)>}$'],
    ['a link command', '$\\href{javascript:alert(1)}{x}$ $\\url{https://example.com}$'],
    ['an HTML command', '$\\htmlId{x}{y} \\htmlData{a=b}{c}$'],
  ])('inserts no element or address of the author for %s', (_case, text) => {
    const rendered = renderMarkdown(text, 'math');
    expect(rendered.querySelector('img, a, script, [id], [onerror], [data-a]')).toBeNull();
  });

  it('gives the source fallback the error as its tooltip', () => {
    const fallback = renderMarkdown('$x^$', 'math').querySelector('.katex-error');
    expect(fallback?.getAttribute('title')).toMatch(/^ParseError: KaTeX parse error/);
  });
});

describe('common rules', () => {
  it.each<MarkdownVariant>(['plain', 'math', 'chat'])('shows raw HTML as literal characters (%s)', (variant) => {
    const rendered = renderMarkdown('A <b>word</b> <!-- note -->\n\n<div>block</div>', variant);
    expect(rendered.querySelector('b, div')).toBeNull();
    expect(rendered).toHaveTextContent('A <b>word</b> <!-- note --> <div>block</div>');
  });

  it.each([
    ['javascript:alert(1)', ''],
    ['JavaScript:alert(1)', ''],
    ['data:text/html,x', ''],
    ['vbscript:x', ''],
    ['HTTPS://example.com', 'HTTPS://example.com'],
    ['mailto:a@b.co', 'mailto:a@b.co'],
    ['xmpp:a@b.co', 'xmpp:a@b.co'],
    ['ircs://irc.example', 'ircs://irc.example'],
    ['/docs/a:b', '/docs/a:b'],
    ['page?x=a:b', 'page?x=a:b'],
    ['#a:b', '#a:b'],
  ])('keeps the link address %j as %j', (address, kept) => {
    for (const variant of ['plain', 'chat'] as const) {
      const link = renderMarkdown(`[link](${address})`, variant).querySelector('a');
      expect(link?.getAttribute('href'), variant).toBe(kept);
    }
  });

  it('empties an image address with an unsafe scheme', () => {
    const image = renderMarkdown('![pic](javascript:alert(1)) ![ok](https://e.com/a.png)', 'math').querySelectorAll('img');
    expect(image[0].getAttribute('src') ?? '').toBe('');
    expect(image[1].getAttribute('src')).toBe('https://e.com/a.png');
  });

  it.each([
    ['a fence with a language', '```python extra\nprint(1)\n```', 'language-python block'],
    ['a fence without a language', '```\nprint(1)\n```', 'inline'],
    ['an indented block', '    print(1)', 'inline'],
    ['inline code', 'say `print(1)`', 'inline'],
  ])('styles %s with the matching code rule', (_case, text, classes) => {
    const components = { code: styledCode({ block: 'block', inline: 'inline' }) };
    const code = renderMarkdown(text, 'plain', components).querySelector('code');
    expect(code?.className).toBe(classes);
    expect(code?.querySelector('span')).toBeNull();
  });

  it('applies the view rules and leaves other elements as they are', () => {
    const rendered = renderMarkdown('# Title\n\nSome **text**', 'plain', {
      h1: ({ children }) => <h1 className="title">{children}</h1>,
    });
    expect(rendered.querySelector('h1.title')).toHaveTextContent('Title');
    expect(rendered.querySelector('strong')?.className).toBe('');
  });
});

describe('a long growing text with finished groups skipped off screen', () => {
  // 64 blocks make a group; 130 paragraphs fill two groups and start a third.
  const paragraphs = Array.from({ length: 130 }, (_, i) => `Paragraph ${i} with $x_{${i}}$.`);
  const textOf = (count: number) => paragraphs.slice(0, count).join('\n\n');

  it('keeps the elements of a group it already drew when the group fills and more groups follow', () => {
    const { container, rerender } = render(<Markdown text={textOf(10)} variant="chat" skipOffscreen />);
    const firstParagraph = container.querySelector('p');
    const firstFormula = container.querySelector('.katex');
    for (const count of [63, 64, 65, 66, 129, 130]) rerender(<Markdown text={textOf(count)} variant="chat" skipOffscreen />);
    // A group that changes its box around its blocks would draw (and parse) them all again.
    expect(container.querySelector('p')).toBe(firstParagraph);
    expect(container.querySelector('.katex')).toBe(firstFormula);
    expect(container.querySelectorAll('p')).toHaveLength(130);
    // Typesetting 130 formulas takes seconds on a busy machine.
  }, 30_000);

  it('puts full groups in boxes skipped off screen and lays the filling one out as the text itself', () => {
    const rendered = render(<Markdown text={textOf(130)} variant="chat" skipOffscreen />).container.firstElementChild as HTMLElement;
    const boxes = Array.from(rendered.children as HTMLCollectionOf<HTMLElement>);
    expect(boxes.map((box) => [box.style.contentVisibility, box.style.display, box.querySelectorAll(':scope > p').length])).toEqual([
      ['auto', '', 64],
      ['auto', '', 64],
      ['', 'contents', 2],
    ]);
    expect(rendered).toHaveTextContent(/^Paragraph 0 with .* Paragraph 129 with /);
  }, 30_000);
});
