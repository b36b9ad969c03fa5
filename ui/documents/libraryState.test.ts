import { initialLibraryState, libraryReducer, STARTER_TEXT, type LibraryAction, type LibraryState } from './libraryState';

const A = { Name: 'A', Content: '# A', Created: '2025-01-01T00:00:00.000Z' };
const B = { Name: 'B', Content: 'b text' };

const run = (...actions: LibraryAction[]): LibraryState => actions.reduce(libraryReducer, initialLibraryState);

describe('library transitions', () => {
  test.each([
    ['a name in the list opens it in reading mode', 'B', { name: 'B', savedContent: 'b text' }],
    ['a name not in the list shows the list', 'Z', null],
    ['no name shows the list', undefined, null],
  ])('arrival: %s', (_case, documentToOpen, open) => {
    const state = run({ type: 'listed', documents: [A, B], documentToOpen });
    expect(state.open).toEqual(open);
    expect(state.editing).toBe(false);
    expect(state.documents).toEqual([A, B]);
  });

  test('editing starts from the saved content and cancelling discards the editor text', () => {
    const editing = run({ type: 'opened', record: A }, { type: 'editStarted' }, { type: 'editorTextChanged', text: 'changed' });
    expect(editing).toMatchObject({ editing: true, editorText: 'changed' });
    const again = run({ type: 'opened', record: A }, { type: 'editStarted' }, { type: 'editorTextChanged', text: 'changed' }, { type: 'editCancelled' }, { type: 'editStarted' });
    expect(again.editorText).toBe('# A');
  });

  test('a save updates the open document and every listed entry of that name', () => {
    const twins = [A, B, { ...A, Created: 'other' }];
    const state = run({ type: 'listed', documents: twins }, { type: 'opened', record: A }, { type: 'editStarted' }, { type: 'editorTextChanged', text: 'new' }, { type: 'saved', text: 'new' });
    expect(state.open).toEqual({ name: 'A', savedContent: 'new' });
    expect(state.editing).toBe(false);
    expect(state.documents.map((record) => record.Content)).toEqual(['new', 'b text', 'new']);
  });

  test('creating puts the card first, clears the name, closes the dialog and opens the editor with the starter text', () => {
    const record = { Name: ' Plan ', Content: STARTER_TEXT, Created: 'now' };
    const state = run(
      { type: 'listed', documents: [A] },
      { type: 'newDialogOpened' },
      { type: 'newNameTyped', name: ' Plan ' },
      { type: 'created', record },
    );
    expect(state.documents[0]).toBe(record);
    expect(state).toMatchObject({ newName: '', newDialogOpen: false, editing: true, editorText: STARTER_TEXT, open: { name: ' Plan ', savedContent: STARTER_TEXT } });
  });

  test('an import puts the card first without opening it', () => {
    const state = run({ type: 'listed', documents: [A] }, { type: 'imported', record: B });
    expect(state.documents).toEqual([B, A]);
    expect(state.open).toBeNull();
  });

  test('leaving keeps the list; opening and the dialog close the menu', () => {
    const state = run({ type: 'listed', documents: [A] }, { type: 'menuToggled' }, { type: 'opened', record: A });
    expect(state.menuOpen).toBe(false);
    expect(run({ type: 'menuToggled' }, { type: 'newDialogOpened' }).menuOpen).toBe(false);
    const left = run({ type: 'listed', documents: [A] }, { type: 'opened', record: A }, { type: 'editStarted' }, { type: 'left' });
    expect(left).toMatchObject({ open: null, editing: false, documents: [A] });
  });

  test('a load error stays while a document is created and opened', () => {
    const state = run({ type: 'loadFailed' }, { type: 'created', record: { Name: 'X', Content: STARTER_TEXT } });
    expect(state.loadError).toBe('Failed to load notes. Please try again.');
    expect(state.open?.name).toBe('X');
  });
});
