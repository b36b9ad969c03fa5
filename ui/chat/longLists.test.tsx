// Thread lists up to the limit are drawn whole; longer ones only around the visible part;
// long conversations open with their newest messages only
// (jsdom has no layout for that: bench/chat-bench.ts opens 5,000 threads in Chromium).
import { fireEvent, render, screen } from '@testing-library/react';
import type { MessageRecord, ThreadRecord } from './chatTypes';
import { ConversationBody } from './ConversationBody';
import { HistoryList } from './HistoryList';
import { VIRTUAL_FROM } from './VirtualRows';
import { WINDOW_FROM } from './newestWindow';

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

describe('long conversations', () => {
  const messages = (count: number, prefix = 'm'): MessageRecord[] =>
    Array.from({ length: count }, (_, i) => ({ MessageID: `${prefix}${i}`, ContentType: 'Text', MessageContent: `${prefix} message ${i}`, userSent: i % 2 === 0 }));
  const endRef = { current: null };
  const drawn = () => screen.queryAllByText(/message \d+$/).map((bubble) => bubble.textContent);

  test('up to the limit a conversation is drawn whole', () => {
    render(<ConversationBody messages={messages(WINDOW_FROM)} layout="wide" endRef={endRef} />);
    expect(drawn()).toHaveLength(WINDOW_FROM);
    expect(screen.queryByRole('button', { name: /Show earlier messages/ })).toBeNull();
    // Two hundred bubbles, half of them rendered as Markdown, take seconds in jsdom.
  }, 30_000);

  test('a longer one opens with its newest page; earlier pages come on request, new messages always show', () => {
    const list = messages(250);
    const { rerender } = render(<ConversationBody messages={list} layout="wide" endRef={endRef} />);
    expect(drawn()).toEqual(list.slice(150).map((message) => message.MessageContent));

    // An answer arriving keeps what is drawn and adds itself at the end.
    const longer = [...list, ...messages(1, 'new')];
    rerender(<ConversationBody messages={longer} layout="wide" endRef={endRef} />);
    expect(drawn()).toEqual(longer.slice(150).map((message) => message.MessageContent));

    fireEvent.click(screen.getByRole('button', { name: 'Show earlier messages (150)' }));
    expect(drawn()).toHaveLength(201);
    fireEvent.click(screen.getByRole('button', { name: 'Show earlier messages (50)' }));
    expect(drawn()).toEqual(longer.map((message) => message.MessageContent));
    expect(screen.queryByRole('button', { name: /Show earlier messages/ })).toBeNull();

    // Another conversation opens with its own newest page.
    rerender(<ConversationBody messages={messages(300, 'other')} layout="wide" endRef={endRef} />);
    expect(drawn()[0]).toBe('other message 200');
    // Over a hundred bubbles, half of them rendered as Markdown, take seconds in jsdom.
  }, 30_000);
});
