// The state of the Notara view's library and editor, changed only through these actions,
// so every transition of the view is one plain function.
import type { DocumentRecord } from './documentRecord';

export interface OpenDocument {
  name: string;
  /** The content reading mode renders; replaced by a successful save. */
  savedContent: string;
}

export interface LibraryState {
  documents: DocumentRecord[];
  loading: boolean;
  /** Shown in place of the list once set, until the view is created again. */
  loadError: string | null;
  open: OpenDocument | null;
  editing: boolean;
  editorText: string;
  saving: boolean;
  menuOpen: boolean;
  newDialogOpen: boolean;
  newName: string;
}

export const LOAD_ERROR_TEXT = 'Failed to load notes. Please try again.';
export const STARTER_TEXT = '# New Document\nStart writing here...';

export const initialLibraryState: LibraryState = {
  documents: [],
  loading: false,
  loadError: null,
  open: null,
  editing: false,
  editorText: '',
  saving: false,
  menuOpen: false,
  newDialogOpen: false,
  newName: '',
};

export type LibraryAction =
  | { type: 'loadStarted' }
  | { type: 'loadFailed' }
  | { type: 'loadFinished' }
  | { type: 'listed'; documents: DocumentRecord[]; documentToOpen?: string }
  | { type: 'opened'; record: DocumentRecord }
  | { type: 'editStarted' }
  | { type: 'editCancelled' }
  | { type: 'editorTextChanged'; text: string }
  | { type: 'saveStarted' }
  | { type: 'saved'; text: string }
  | { type: 'saveFinished' }
  | { type: 'left' }
  | { type: 'menuToggled' }
  | { type: 'menuClosed' }
  | { type: 'newDialogOpened' }
  | { type: 'newDialogClosed' }
  | { type: 'newNameTyped'; name: string }
  | { type: 'created'; record: DocumentRecord }
  | { type: 'imported'; record: DocumentRecord };

function openRecord(state: LibraryState, record: DocumentRecord): LibraryState {
  return { ...state, open: { name: record.Name, savedContent: record.Content }, editing: false, menuOpen: false };
}

export function libraryReducer(state: LibraryState, action: LibraryAction): LibraryState {
  switch (action.type) {
    case 'loadStarted':
      return { ...state, loading: true };
    case 'loadFailed':
      return { ...state, loadError: LOAD_ERROR_TEXT };
    case 'loadFinished':
      return { ...state, loading: false };
    case 'listed': {
      const listed = { ...state, documents: action.documents };
      const arrival = action.documentToOpen === undefined ? undefined : action.documents.find((record) => record.Name === action.documentToOpen);
      return arrival ? openRecord(listed, arrival) : listed;
    }
    case 'opened':
      return openRecord(state, action.record);
    case 'editStarted':
      return state.open ? { ...state, editing: true, editorText: state.open.savedContent } : state;
    case 'editCancelled':
      return { ...state, editing: false };
    case 'editorTextChanged':
      return { ...state, editorText: action.text };
    case 'saveStarted':
      return { ...state, saving: true };
    case 'saved': {
      if (!state.open) return state;
      const name = state.open.name;
      return {
        ...state,
        open: { name, savedContent: action.text },
        documents: state.documents.map((record) => (record.Name === name ? { ...record, Content: action.text } : record)),
        editing: false,
      };
    }
    case 'saveFinished':
      return { ...state, saving: false };
    case 'left':
      return { ...state, open: null, editing: false };
    case 'menuToggled':
      return { ...state, menuOpen: !state.menuOpen };
    case 'menuClosed':
      return state.menuOpen ? { ...state, menuOpen: false } : state;
    case 'newDialogOpened':
      return { ...state, newDialogOpen: true, menuOpen: false };
    case 'newDialogClosed':
      return { ...state, newDialogOpen: false };
    case 'newNameTyped':
      return { ...state, newName: action.name };
    case 'created': {
      // The service holds the document empty; the editor starts from the starter text.
      const withCard = { ...state, documents: [action.record, ...state.documents], newName: '', newDialogOpen: false };
      return { ...openRecord(withCard, action.record), editing: true, editorText: action.record.Content };
    }
    case 'imported':
      return { ...state, documents: [action.record, ...state.documents] };
  }
}
