// Thread lists up to the limit are drawn whole; longer ones only around the visible part
// (jsdom has no layout for that: bench/chat-bench.ts opens 5,000 threads in Chromium).
import { render, screen } from '@testing-library/react';
import type { ThreadRecord } from './chatTypes';
import { HistoryList } from './HistoryList';
import { VIRTUAL_FROM } from './VirtualRows';

const threads = (count: number): ThreadRecord[] =>
  Array.from({ length: count }, (_, i) => ({ ChatID: `c${i}`, ChatTitle: `Thread ${i}`, lastDateSent: '2025-03-07T10:15:00.000Z', Chats: [] }));

const noop = () => {};

describe('long thread lists', () => {
  test('a list of exactly the limit is drawn whole, in order', () => {
    const list = threads(VIRTUAL_FROM);
    render(<HistoryList threads={list} loading={false} creating={false} onBack={noop} onNew={noop} onSelect={noop} />);
    const names = screen.getAllByText(/^Thread \d+$/).map((title) => title.textContent);
    expect(names).toEqual(list.map((thread) => thread.ChatTitle));
  });
});
