import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { logFailure, showMessage } from '../foundation/notify';
import { suggestionsFromAnswer } from './answers';
import { requestSuggestions } from './documentRequests';
import { IdleWatch } from './idleWatch';
import { acceptSuggestion, paragraphContext, sentenceContext, type SuggestionKind } from './suggestionText';

export interface SuggestionDrawerState {
  open: boolean;
  kind: SuggestionKind;
  suggestions: string[];
  generating: boolean;
}

interface Options {
  accountID: string;
  documentName: string;
  editorText: string;
  /** Replaces the editor text without counting as typing. */
  replaceEditorText: (text: string) => void;
  textArea: RefObject<HTMLTextAreaElement | null>;
  isAlive: () => boolean;
}

const CLOSED: SuggestionDrawerState = { open: false, kind: 'sentence', suggestions: [], generating: false };

/** The suggestion bar, its idle wait, the requests and the drawer of the editor. */
export function useWritingSuggestions({ accountID, documentName, editorText, replaceEditorText, textArea, isAlive }: Options) {
  const [barShown, setBarShown] = useState(false);
  const [drawer, setDrawer] = useState<SuggestionDrawerState>(CLOSED);
  const insertionPoint = useRef(0);
  // Only the newest request's answer is shown; an older one still on its way is dropped.
  const latestRequest = useRef(0);
  const idle = useRef<IdleWatch | null>(null);
  if (idle.current === null) idle.current = new IdleWatch(() => setBarShown(true));

  // The pending wait goes with the view.
  useEffect(() => () => idle.current?.cancel(), []);

  /** A change typed into the editor: hide the bar and start the wait again. */
  const typed = useCallback((text: string) => {
    setBarShown(false);
    idle.current?.typed(text);
  }, []);

  const hideBar = useCallback(() => setBarShown(false), []);

  const request = useCallback(
    async (kind: SuggestionKind) => {
      const area = textArea.current;
      if (!area) return;
      const p = area.selectionStart;
      const text = editorText;
      const requestNumber = ++latestRequest.current;
      const isCurrent = () => isAlive() && requestNumber === latestRequest.current;
      insertionPoint.current = p;
      setDrawer({ open: true, kind, suggestions: [], generating: true });
      const context = kind === 'sentence' ? sentenceContext(text, p) : paragraphContext(text, p);
      let suggestions: string[] = [];
      try {
        // An empty sentence sends nothing: the drawer says there are no suggestions.
        if (kind === 'paragraph' || context !== '') {
          const outcome = await requestSuggestions(kind, accountID, context, text, documentName);
          if (!isCurrent()) return;
          if (outcome.kind === 'failed') throw outcome.error;
          if (outcome.kind === 'refused') {
            showMessage('ERROR! Could not generate suggestions.');
          } else {
            suggestions = suggestionsFromAnswer(outcome.body, kind === 'sentence' ? 'PossiblePhrases' : 'PossibleCompletions');
          }
        }
        // A drawer closed meanwhile stays closed.
        setDrawer((current) => ({ ...current, kind, suggestions, generating: false }));
      } catch (error) {
        if (!isCurrent()) return;
        logFailure('AI Generation failed', error);
        showMessage('Failed to generate suggestions.');
        setDrawer({ open: false, kind, suggestions: [], generating: false });
      }
    },
    [accountID, documentName, editorText, textArea, isAlive],
  );

  const accept = useCallback(
    (suggestion: string) => {
      replaceEditorText(acceptSuggestion(drawer.kind, editorText, insertionPoint.current, suggestion));
      setDrawer((current) => ({ ...current, open: false }));
      setBarShown(false);
    },
    [drawer.kind, editorText, replaceEditorText],
  );

  const closeDrawer = useCallback(() => setDrawer((current) => ({ ...current, open: false })), []);

  return { barShown, typed, hideBar, drawer, request, accept, closeDrawer };
}
