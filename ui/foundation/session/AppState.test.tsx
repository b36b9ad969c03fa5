import { act, render, renderHook, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { server, SERVICE } from '../../test/server';
import { AppStateProvider, useAppState, type RecentEntry } from './AppState';

function wrapper({ children }: { children: ReactNode }) {
  return <AppStateProvider>{children}</AppStateProvider>;
}

function recent(name: string): RecentEntry {
  return { name, description: `Opened ${name}`, icon: `/media/${name}.svg` };
}

function storedList(key: string): unknown {
  return JSON.parse(localStorage.getItem(key) ?? 'null');
}

describe('app state lists', () => {
  it('keeps the five newest recents, duplicates included, and stores each change', () => {
    const { result } = renderHook(() => useAppState(), { wrapper });
    for (const name of ['Ilvo', 'Notara', 'Rephra', 'Lintra', 'Vizora']) {
      act(() => result.current.addRecent(recent(name)));
    }
    act(() => result.current.addRecent(recent('Notara')));

    const expected = ['Notara', 'Vizora', 'Lintra', 'Rephra', 'Notara'].map(recent);
    expect(result.current.recents).toEqual(expected);
    expect(storedList('app_recents')).toEqual(expected);

    act(() => result.current.clearRecents());
    expect(localStorage.getItem('app_recents')).toBe('[]');
  });

  it('puts shared documents at the front without a limit and clears them', () => {
    const { result } = renderHook(() => useAppState(), { wrapper });
    const entries = Array.from({ length: 7 }, (_, i) => ({ id: `s${i}`, title: `Doc ${i}` }));
    for (const entry of entries) act(() => result.current.addSharedDocumentID(entry));
    act(() => result.current.addSharedDocumentID(entries[0]));
    expect(result.current.sharedDocuments.map((entry) => entry.id)).toEqual(['s0', 's6', 's5', 's4', 's3', 's2', 's1', 's0']);
    expect(storedList('shared_documents')).toEqual(result.current.sharedDocuments);

    act(() => result.current.clearSharedDocuments());
    expect(localStorage.getItem('shared_documents')).toBe('[]');
  });

  it('starts from the stored lists and writes each list once with its starting value', () => {
    const stored = [recent('Ilvo')];
    localStorage.setItem('app_recents', JSON.stringify(stored));
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    const { result } = renderHook(() => useAppState(), { wrapper });

    expect(result.current.recents).toEqual(stored);
    expect(result.current.sharedDocuments).toEqual([]);
    expect(setItem.mock.calls).toEqual(
      expect.arrayContaining([
        ['app_recents', JSON.stringify(stored)],
        ['shared_documents', '[]'],
      ]),
    );
    expect(setItem).toHaveBeenCalledTimes(2);
  });

  it.each(['app_recents', 'shared_documents'])('removes unreadable JSON under %s, then rewrites it as "[]"', (key) => {
    localStorage.setItem(key, '{not json');
    const removeItem = vi.spyOn(Storage.prototype, 'removeItem');
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    renderHook(() => useAppState(), { wrapper });

    expect(removeItem).toHaveBeenCalledWith(key);
    const rewrite = setItem.mock.calls.findIndex(([name]) => name === key);
    expect(rewrite).toBeGreaterThanOrEqual(0);
    expect(removeItem.mock.invocationCallOrder[0]).toBeLessThan(setItem.mock.invocationCallOrder[rewrite]);
    expect(localStorage.getItem(key)).toBe('[]');
  });
});

describe('removeSharedDocumentID', () => {
  const shared = [
    { id: 'keep', title: 'Plan' },
    { id: 'gone', title: 'Notes' },
    { id: 'gone', title: 'Notes again' },
  ];

  function renderWithShared() {
    localStorage.setItem('shared_documents', JSON.stringify(shared));
    return renderHook(() => useAppState(), { wrapper });
  }

  it('sends exactly fw and share-id, then drops every entry with that id', async () => {
    const seen: { headers: Record<string, string>; body: string }[] = [];
    server.use(
      http.post(`${SERVICE}/api/delete_share_id`, async ({ request }) => {
        seen.push({ headers: Object.fromEntries(request.headers), body: await request.text() });
        return new HttpResponse(null, { status: 204 });
      }),
    );
    const { result } = renderWithShared();
    await act(() => result.current.removeSharedDocumentID('gone'));

    expect(seen).toEqual([{ headers: { fw: 'yes', 'share-id': 'gone' }, body: '' }]);
    expect(result.current.sharedDocuments).toEqual([shared[0]]);
    expect(storedList('shared_documents')).toEqual([shared[0]]);
  });

  it('keeps the entry and shows nothing when the service answers 404', async () => {
    server.use(http.post(`${SERVICE}/api/delete_share_id`, () => new HttpResponse('no such id', { status: 404 })));
    const log = vi.spyOn(console, 'error');
    const { result } = renderWithShared();
    await act(() => result.current.removeSharedDocumentID('gone'));

    expect(result.current.sharedDocuments).toEqual(shared);
    expect(log).not.toHaveBeenCalled();
  });

  it('logs "Failed to remove shared document" and keeps the entry when the request fails', async () => {
    server.use(http.post(`${SERVICE}/api/delete_share_id`, () => HttpResponse.error()));
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { result } = renderWithShared();
    await act(() => result.current.removeSharedDocumentID('gone'));

    await waitFor(() => expect(log).toHaveBeenCalledWith('Failed to remove shared document', expect.any(TypeError)));
    expect(result.current.sharedDocuments).toEqual(shared);
  });
});

describe('useAppState', () => {
  it('raises a clear error outside its holder', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    function Reader() {
      useAppState();
      return null;
    }
    expect(() => render(<Reader />)).toThrow(new Error('useAppState must be used inside AppStateProvider'));
  });
});
