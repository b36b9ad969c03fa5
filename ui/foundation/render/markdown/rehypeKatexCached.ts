// Typesets math elements with KaTeX, like rehype-katex, but each formula only once: the
// element made for a formula's source is kept and handed out again, so a streamed
// answer, which renders its growing last block again and again, never typesets a formula
// it has already typeset.
//
// A formula becomes one element that carries KaTeX's own markup as its inner HTML instead
// of a tree of hundreds of elements: turning that markup into React elements and back
// into DOM nodes cost far more than typesetting it. The markup is safe to insert as it
// stands: KaTeX escapes the source and, without its `trust` option, emits no links,
// addresses or attributes of the author's choosing.
//
// Elements with the class "math-inline" (inline), "math-display" (display) or
// "language-math" (a ```math fence, replacing its <pre>, display) are typeset. Strict
// first; on an error once more leniently, where KaTeX marks the faulty parts in the error
// colour; if that fails too, the source in the error colour with the error as tooltip.
import type { ElementContent, Element, Properties, Root, Parents } from 'hast';
import { fromHtmlIsomorphic } from 'hast-util-from-html-isomorphic';
import { toText } from 'hast-util-to-text';
import katex, { type KatexOptions } from 'katex';
import { SKIP, visitParents } from 'unist-util-visit-parents';

export type CachedKatexOptions = Omit<KatexOptions, 'displayMode' | 'throwOnError' | 'trust'>;

/** Formulas kept; the oldest is dropped beyond this. */
const CACHE_LIMIT = 2_000;

/**
 * KaTeX's markup is one outer <span> (class "katex", "katex-display" or, for a formula it
 * could not read, "katex-error" with a title and a colour). KaTeX escapes ">" in attribute
 * values, so the first ">" closes the opening tag.
 */
const OUTER_SPAN = /^<span([^>]*)>([\s\S]*)<\/span>$/;

/**
 * One element for KaTeX's markup: the outer span as a real element, with the attributes
 * KaTeX gave it, and everything inside as its inner HTML (the renderer hands the
 * `dangerouslySetInnerHTML` property to React as it stands).
 */
function markupElement(html: string): ElementContent[] {
  const outer = OUTER_SPAN.exec(html);
  // Any other shape (none is known) takes the slow, exact way.
  if (!outer) return fromHtmlIsomorphic(html, { fragment: true }).children as ElementContent[];
  const shell = fromHtmlIsomorphic(`<span${outer[1]}></span>`, { fragment: true }).children[0] as Element;
  const innerHtml = { __html: outer[2] } as unknown as Properties[string];
  return [{ type: 'element', tagName: 'span', properties: { ...shell.properties, dangerouslySetInnerHTML: innerHtml }, children: [] }];
}

function typeset(value: string, displayMode: boolean, options: CachedKatexOptions): ElementContent[] {
  let html: string;
  try {
    html = katex.renderToString(value, { ...options, displayMode, throwOnError: true });
  } catch (error) {
    try {
      html = katex.renderToString(value, { ...options, displayMode, strict: 'ignore', throwOnError: false });
    } catch {
      return [
        {
          type: 'element',
          tagName: 'span',
          properties: { className: ['katex-error'], style: `color:${options.errorColor ?? '#cc0000'}`, title: String(error) },
          children: [{ type: 'text', value }],
        },
      ];
    }
  }
  return markupElement(html);
}

function classesOf(element: Element): unknown[] {
  const names = element.properties.className;
  return Array.isArray(names) ? names : [];
}

/**
 * Formulas typeset so far, per options object. The renderer makes a new processor on
 * every render, so the cache must outlive the plugin instance.
 */
const caches = new WeakMap<CachedKatexOptions, Map<string, ElementContent[]>>();

/** A rehype plugin; pass the same options object every time (a module constant). */
export function rehypeKatexCached(options: CachedKatexOptions) {
  let cache = caches.get(options);
  if (!cache) {
    cache = new Map();
    caches.set(options, cache);
  }

  function typesetOnce(value: string, displayMode: boolean): ElementContent[] {
    const key = (displayMode ? 'D' : 'I') + value;
    const kept = cache!.get(key);
    // A copy: the renderer rewrites some properties of the elements it is given.
    if (kept) return structuredClone(kept);
    const result = typeset(value, displayMode, options);
    if (cache!.size >= CACHE_LIMIT) cache!.delete(cache!.keys().next().value as string);
    cache!.set(key, structuredClone(result));
    return result;
  }

  return function transform(tree: Root) {
    visitParents(tree, 'element', (element: Element, parents: Parents[]) => {
      const classes = classesOf(element);
      const languageMath = classes.includes('language-math');
      const mathDisplay = classes.includes('math-display');
      if (!languageMath && !mathDisplay && !classes.includes('math-inline')) return;

      let parent: Parents | undefined = parents[parents.length - 1];
      let scope: Element = element;
      let displayMode = mathDisplay;
      // A ```math fence: the whole <pre> is replaced, in display style.
      if (element.tagName === 'code' && languageMath && parent?.type === 'element' && parent.tagName === 'pre') {
        scope = parent;
        parent = parents[parents.length - 2];
        displayMode = true;
      }
      if (!parent) return;

      const value = toText(scope, { whitespace: 'pre' });
      parent.children.splice(parent.children.indexOf(scope), 1, ...typesetOnce(value, displayMode));
      return SKIP;
    });
  };
}
