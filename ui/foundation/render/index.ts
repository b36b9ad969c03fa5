// The answer renderer (Markdown in its plain and math variants) and the source viewer.
export { Markdown, type MarkdownProps, isBlockCode, styledCode, type MarkdownVariant } from './markdown';
export { SourceViewer } from './SourceViewer';
export { READING_ELEMENTS } from './readingElements';
