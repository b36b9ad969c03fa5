import { Bold, Code, Italic, Link, List, ListOrdered, Quote, Strikethrough, Table, type LucideIcon } from 'lucide-react';
import { Fragment, memo } from 'react';
import { FORMAT_ACTIONS, type FormatAction, type FormatId } from './formatting';

const ICONS: Partial<Record<FormatId, LucideIcon>> = {
  bold: Bold,
  italic: Italic,
  strikethrough: Strikethrough,
  bulletList: List,
  orderedList: ListOrdered,
  quote: Quote,
  codeBlock: Code,
  link: Link,
  table: Table,
};

const FACES: Partial<Record<FormatId, string>> = { heading1: 'H1', heading2: 'H2' };

/** The Markdown buttons above the editor; it scrolls sideways when the window is narrow. */
export const FormattingToolbar = memo(function FormattingToolbar({ onFormat }: { onFormat: (action: FormatAction) => void }) {
  return (
    <div role="toolbar" aria-label="Formatting" className="flex shrink-0 items-center gap-1 overflow-x-auto border-b border-white/10 bg-[#0f0f0f] px-3 py-2">
      {FORMAT_ACTIONS.map((action) => {
        const Icon = ICONS[action.id];
        return (
          <Fragment key={action.id}>
            <button
              type="button"
              title={action.tooltip}
              aria-label={action.tooltip}
              // Keeps the selection in the text area while the button is pressed.
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => onFormat(action)}
              className="flex h-8 min-w-8 shrink-0 items-center justify-center rounded-md px-1.5 font-mono text-xs font-bold text-[#aaa] transition-colors hover:bg-white/10 hover:text-white"
            >
              {Icon ? <Icon className="h-4 w-4" aria-hidden="true" /> : FACES[action.id]}
            </button>
            {action.separatorAfter && <span aria-hidden="true" className="mx-1 h-5 w-px shrink-0 bg-white/15" />}
          </Fragment>
        );
      })}
    </div>
  );
});
