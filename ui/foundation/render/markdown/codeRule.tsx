import type { ComponentPropsWithoutRef } from 'react';

/** Block code is recognised by its "language-" class alone, so unlabelled fences count as inline. */
export function isBlockCode(className: string | undefined): boolean {
  return className?.includes('language-') ?? false;
}

interface CodeStyles {
  block: string;
  inline: string;
}

/**
 * A `code` element rule for a view's `components` map: the view's block style for code
 * with a language class, its inline style for every other code element. Create it once,
 * at module level, so the map stays the same object from render to render.
 */
export function styledCode({ block, inline }: CodeStyles) {
  return function Code({ className, node: _node, ...props }: ComponentPropsWithoutRef<'code'> & { node?: unknown }) {
    const style = isBlockCode(className) ? block : inline;
    return <code className={[className, style].filter(Boolean).join(' ')} {...props} />;
  };
}
