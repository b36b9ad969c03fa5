// The Notara view: the library of Markdown documents, reading and editing mode with the
// writing suggestions, sharing and image import. Created afresh on each entry to the tab.
import { ArrowLeft } from 'lucide-react';
import { useCallback, useReducer, useRef } from 'react';
import { askToConfirm, logFailure, showMessage } from '../foundation/notify';
import { settings } from '../foundation/platform';
import { useFocusRescue } from '../foundation/ui';
import { useAppState } from '../foundation/session';
import type { ToolViewProps } from '../foundation/tools/toolTypes';
import { DocumentControls } from './DocumentControls';
import { DocumentEditor } from './DocumentEditor';
import { DocumentGrid } from './DocumentGrid';
import { DocumentReader } from './DocumentReader';
import { nowAsRecordDate, type DocumentRecord } from './documentRecord';
import { requestSaveDocument } from './documentRequests';
import './documents.css';
import { ImportDialog } from './ImportDialog';
import { LibraryHeading } from './LibraryHeading';
import { initialLibraryState, libraryReducer, STARTER_TEXT } from './libraryState';
import { NewDocumentDialog } from './NewDocumentDialog';
import { openedEntry, shouldAddRecent } from './recentsRule';
import { ShareDialog } from './ShareDialog';
import { SuggestionBar } from './SuggestionBar';
import { SuggestionDrawer } from './SuggestionDrawer';
import { useDocumentList } from './useDocumentList';
import { useImageImport } from './useImageImport';
import { useShareDialog } from './useShareDialog';
import { useViewAlive } from './useViewAlive';
import { useWritingSuggestions } from './useWritingSuggestions';

export function DocumentsTool({ accountID, setActiveTab, documentToOpen }: ToolViewProps) {
  const { recents, addRecent, addSharedDocumentID } = useAppState();
  const [state, dispatch] = useReducer(libraryReducer, initialLibraryState);
  const isAlive = useViewAlive();
  const textArea = useRef<HTMLTextAreaElement>(null);
  const creating = useRef(false);
  useDocumentList(dispatch, documentToOpen, isAlive);

  const openName = state.open?.name ?? '';
  const replaceEditorText = useCallback((text: string) => dispatch({ type: 'editorTextChanged', text }), []);
  const suggestions = useWritingSuggestions({ accountID, documentName: openName, editorText: state.editorText, replaceEditorText, textArea, isAlive });
  const sharing = useShareDialog({ accountID, documents: state.documents, addSharedDocumentID, isAlive });
  const onImported = useCallback((record: DocumentRecord) => dispatch({ type: 'imported', record }), []);
  const importing = useImageImport(onImported, isAlive);
  const { typed, hideBar } = suggestions;
  const { share } = sharing;

  // Read through a ref so the card handlers stay the same and the grid is not drawn again.
  const recentsNow = useRef(recents);
  recentsNow.current = recents;
  const openFromCard = useCallback(
    (record: DocumentRecord) => {
      if (shouldAddRecent(recentsNow.current, record.Name)) addRecent(openedEntry(record.Name, settings.pictures.notaraLogo));
      dispatch({ type: 'opened', record });
    },
    [addRecent],
  );
  const shareFromCard = useCallback((record: DocumentRecord) => void share(record.Name, record.Content, record.Created), [share]);
  const onType = useCallback(
    (text: string) => {
      dispatch({ type: 'editorTextChanged', text });
      typed(text);
    },
    [typed],
  );
  const closeMenu = useCallback(() => dispatch({ type: 'menuClosed' }), []);
  const toggleMenu = useCallback(() => dispatch({ type: 'menuToggled' }), []);

  const back = () => {
    if (state.editing && !askToConfirm('You have unsaved changes. Are you sure you want to leave?')) return;
    dispatch({ type: 'left' });
    hideBar();
  };

  const cancelEditing = () => {
    dispatch({ type: 'editCancelled' });
    hideBar();
  };

  const save = async () => {
    if (!state.open) return;
    const text = state.editorText;
    dispatch({ type: 'saveStarted' });
    const outcome = await requestSaveDocument(accountID, state.open.name, text, 'App');
    if (!isAlive()) return;
    if (outcome.kind === 'success') {
      dispatch({ type: 'saved', text });
      hideBar();
    } else {
      showMessage('Failed to save document.');
    }
    dispatch({ type: 'saveFinished' });
  };

  const create = async () => {
    const name = state.newName;
    if (name.trim() === '' || creating.current) return;
    creating.current = true;
    const outcome = await requestSaveDocument(accountID, name, '', 'Web');
    creating.current = false;
    if (!isAlive()) return;
    if (outcome.kind !== 'success') {
      logFailure('Error saving note:', outcome.kind === 'refused' ? new Error(`Failed to save note: ${outcome.status}`) : outcome.error);
      showMessage('Failed to save note. Please try again.');
      return;
    }
    const record = { Name: name, Content: STARTER_TEXT, Created: nowAsRecordDate() };
    if (shouldAddRecent(recentsNow.current, name)) addRecent(openedEntry(name, settings.pictures.notaraLogo));
    dispatch({ type: 'created', record });
  };

  // Opening a card, saving or cancelling replaces the control used: the tool keeps focus.
  const tool = useRef<HTMLElement>(null);
  useFocusRescue(tool, `${openName} ${state.editing}`);

  const shareOpen = () => {
    if (state.open) void share(state.open.name, state.editing ? state.editorText : state.open.savedContent);
  };

  return (
    <section ref={tool} tabIndex={-1} className="relative isolate flex flex-col gap-6 pb-6 font-inter text-[#eaeaea] outline-none">
      <div aria-hidden="true" className="fixed inset-0 -z-10 bg-gradient-to-b from-[#121212] via-[#1a1a1a] to-black" />
      <button
        type="button"
        onClick={() => setActiveTab('Home')}
        className="flex items-center gap-2 self-start font-mono text-xs tracking-widest text-[#888] uppercase transition-colors hover:text-white"
      >
        <ArrowLeft className="h-4 w-4" aria-hidden="true" />
        Back to Dashboard
      </button>

      {state.open ? (
        <>
          <DocumentControls
            editing={state.editing}
            saving={state.saving}
            onBack={back}
            onEdit={() => dispatch({ type: 'editStarted' })}
            onSave={() => void save()}
            onCancel={cancelEditing}
            onShare={shareOpen}
          />
          <h1 className="flex min-w-0 flex-col gap-1 font-display text-3xl font-bold text-white md:flex-row md:items-baseline md:gap-3 md:text-4xl">
            <span className="text-[#888]">Document /</span>
            <span className="min-w-0 break-words">{state.open.name}</span>
          </h1>
        </>
      ) : (
        <LibraryHeading
          menuOpen={state.menuOpen}
          onToggleMenu={toggleMenu}
          onCloseMenu={closeMenu}
          onCreate={() => dispatch({ type: 'newDialogOpened' })}
          onImport={() => {
            closeMenu();
            importing.openDialog();
          }}
        />
      )}

      {state.loading ? (
        <p className="animate-pulse font-mono text-sm text-[#888]">Loading documents...</p>
      ) : state.loadError ? (
        <div role="alert" className="rounded-xl border border-red-500/40 bg-red-500/10 p-4 text-sm text-red-300">
          {state.loadError}
        </div>
      ) : state.open ? (
        <div className="relative flex h-screen min-h-[680px] flex-col overflow-hidden rounded-2xl border border-white/10 bg-[#0f0f0f]/80">
          {state.editing ? (
            <DocumentEditor text={state.editorText} textArea={textArea} onType={onType} onReplace={replaceEditorText}>
              {suggestions.barShown && <SuggestionBar onRequest={(kind) => void suggestions.request(kind)} onClose={hideBar} />}
            </DocumentEditor>
          ) : (
            <DocumentReader content={state.open.savedContent} />
          )}
        </div>
      ) : (
        <DocumentGrid documents={state.documents} onOpen={openFromCard} onShare={shareFromCard} />
      )}

      {state.newDialogOpen && (
        <NewDocumentDialog
          name={state.newName}
          onNameChange={(name) => dispatch({ type: 'newNameTyped', name })}
          onCreate={() => void create()}
          onClose={() => dispatch({ type: 'newDialogClosed' })}
        />
      )}
      {suggestions.drawer.open && state.editing && (
        <SuggestionDrawer
          state={suggestions.drawer}
          onAccept={suggestions.accept}
          onRegenerate={() => void suggestions.request(suggestions.drawer.kind)}
          onClose={suggestions.closeDrawer}
        />
      )}
      {sharing.dialog.open && <ShareDialog state={sharing.dialog} onCopy={sharing.copy} onClose={sharing.close} />}
      {importing.dialog.open && (
        <ImportDialog
          state={importing.dialog}
          onChoose={importing.choose}
          onDragOver={importing.setDragOver}
          onUpload={() => void importing.upload()}
          onClose={importing.closeDialog}
        />
      )}
    </section>
  );
}
