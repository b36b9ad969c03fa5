import { memo } from 'react';
import { Markdown, READING_ELEMENTS } from '../foundation/render';

/** The saved content, rendered; kept apart so typing elsewhere never renders it again. */
export const DocumentReader = memo(function DocumentReader({ content }: { content: string }) {
  return (
    <div className="min-h-0 flex-1 overflow-y-auto p-6 md:p-10" data-testid="document-reader">
      <Markdown text={content} variant="plain" components={READING_ELEMENTS} />
    </div>
  );
});
