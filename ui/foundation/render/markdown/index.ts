export { Markdown, type MarkdownProps } from './Markdown';
export { isBlockCode, styledCode } from './codeRule';
export type { MarkdownVariant } from './variants';
