import ReactMarkdown, { type Components } from 'react-markdown';
import 'katex/dist/katex.min.css';
import './markdown.css';
import { VARIANT_PLUGINS, type MarkdownVariant } from './variants';

export interface MarkdownProps {
  /** The Markdown source; an absent text renders nothing. */
  text: string | null | undefined;
  variant: MarkdownVariant;
  /** The calling view's element rules; elements without a rule keep the base style. */
  components?: Components;
  className?: string;
}

/**
 * Renders an answer or a document. Raw HTML stays literal text (no raw-HTML plugin), and
 * react-markdown's default address check empties every link or image address whose scheme
 * is not http, https, irc, ircs, mailto or xmpp.
 */
export function Markdown({ text, variant, components, className }: MarkdownProps) {
  const { remarkPlugins, rehypePlugins } = VARIANT_PLUGINS[variant];
  return (
    <div className={['zandel-markdown', className].filter(Boolean).join(' ')}>
      <ReactMarkdown remarkPlugins={remarkPlugins} rehypePlugins={rehypePlugins} components={components}>
        {text ?? ''}
      </ReactMarkdown>
    </div>
  );
}
