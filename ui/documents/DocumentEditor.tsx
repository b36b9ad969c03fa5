import { useCallback, useLayoutEffect, useRef, type ReactNode, type RefObject } from 'react';
import { applyFormat, type FormatAction } from './formatting';
import { FormattingToolbar } from './FormattingToolbar';

interface DocumentEditorProps {
  text: string;
  textArea: RefObject<HTMLTextAreaElement | null>;
  /** A change typed into the text area (counts for the idle rule). */
  onType: (text: string) => void;
  /** A toolbar insertion (does not count as typing). */
  onReplace: (text: string) => void;
  /** The suggestion bar, floating over the panel. */
  children?: ReactNode;
}

interface Selection {
  start: number;
  end: number;
}

/** The toolbar and the plain-text Markdown editor of editing mode. */
export function DocumentEditor({ text, textArea, onType, onReplace, children }: DocumentEditorProps) {
  const pendingSelection = useRef<Selection | null>(null);

  // Once a toolbar insertion is drawn: focus, then the same text selected again, or the
  // caret just after the prefix.
  useLayoutEffect(() => {
    const selection = pendingSelection.current;
    const area = textArea.current;
    if (!selection || !area) return;
    pendingSelection.current = null;
    area.focus();
    area.setSelectionRange(selection.start, selection.end);
  });

  const format = useCallback(
    (action: FormatAction) => {
      const area = textArea.current;
      if (!area) return;
      const result = applyFormat(area.value, area.selectionStart, area.selectionEnd, action);
      pendingSelection.current = { start: result.selectionStart, end: result.selectionEnd };
      onReplace(result.text);
    },
    [textArea, onReplace],
  );

  return (
    <div className="relative flex min-h-0 flex-1 flex-col">
      <FormattingToolbar onFormat={format} />
      <textarea
        ref={textArea}
        value={text}
        onChange={(event) => onType(event.target.value)}
        spellCheck={false}
        placeholder="Start writing..."
        aria-label="Document text"
        className="min-h-0 flex-1 resize-none bg-transparent p-6 font-mono text-sm leading-7 text-[#eaeaea] -outline-offset-2 placeholder:text-[#555] md:p-8"
      />
      {children}
    </div>
  );
}
