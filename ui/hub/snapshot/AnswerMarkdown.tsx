import type { Components } from 'react-markdown';
import { Markdown } from '../../foundation/render';
import { rewriteAnswer } from './answerRewrites';

// The answer's element styles; one constant, so unchanged pieces are not rendered again.
const ANSWER_ELEMENTS: Components = {
  p: ({ children }) => <p className="mb-4 text-base">{children}</p>,
  h1: ({ children }) => <h1 className="mb-4 border-b border-white/10 pb-2 text-2xl font-bold text-white">{children}</h1>,
  h2: ({ children }) => <h2 className="mt-6 mb-3 text-xl font-bold text-white">{children}</h2>,
  ul: ({ children }) => <ul className="mb-4 list-disc space-y-1 pl-5">{children}</ul>,
  li: ({ children }) => <li className="marker:text-blue-500">{children}</li>,
  a: ({ href, children }) => (
    <a href={href} target="_blank" rel="noreferrer" className="text-blue-400 underline underline-offset-4 hover:text-blue-300">
      {children}
    </a>
  ),
};

/** The streamed answer, with its LaTeX delimiters rewritten, in the math variant. */
export function AnswerMarkdown({ text }: { text: string }) {
  return <Markdown text={rewriteAnswer(text)} variant="math" components={ANSWER_ELEMENTS} />;
}
