import { chatReducer, initialChatData, withAnswer, type ChatAction, type ChatData, type Exchange } from './chatReducer';
import type { MessageRecord, ThreadRecord } from './chatTypes';

const message = (id: string, text: string, userSent: boolean): MessageRecord => ({
  MessageID: id,
  ContentType: 'string',
  MessageContent: text,
  userSent,
});
const thread = (id: string, chats: MessageRecord[] = []): ThreadRecord => ({
  ChatID: id,
  ChatTitle: `Title ${id}`,
  lastDateSent: '2025-03-07T10:00:00.000Z',
  Chats: chats,
});
const exchange = (chatID: string, key: string, answer = ''): Exchange => ({
  chatID,
  question: message(`q-${key}`, `question ${key}`, true),
  answer: message(`a-${key}`, answer, false),
});
const run = (state: ChatData, actions: ChatAction[]) => actions.reduce(chatReducer, state);
const ids = (messages: MessageRecord[]) => messages.map((m) => `${m.MessageID}=${m.MessageContent}`);

const old = message('m1', 'earlier', true);
const withThreads: ChatData = { ...initialChatData, threads: [thread('A', [old]), thread('B')] };

describe('placing an answer', () => {
  test.each([
    { name: 'first shown right after its question', messages: [old, message('q-1', 'question 1', true), message('x', 'later', true)], expected: ['m1=earlier', 'q-1=question 1', 'a-1=part', 'x=later'] },
    { name: 'replaced where it already is', messages: [message('q-1', 'question 1', true), message('a-1', 'pa', false), old], expected: ['q-1=question 1', 'a-1=part', 'm1=earlier'] },
    { name: 'added with its question when both are missing', messages: [old], expected: ['m1=earlier', 'q-1=question 1', 'a-1=part'] },
  ])('$name', ({ messages, expected }) => {
    expect(ids(withAnswer(messages, exchange('A', '1', 'part')))).toEqual(expected);
  });

  test('an unchanged answer keeps the same list', () => {
    const messages = [message('q-1', 'question 1', true), message('a-1', 'same', false)];
    expect(withAnswer(messages, exchange('A', '1', 'same'))).toBe(messages);
  });
});

describe('chat reducer', () => {
  test('selecting shows the thread; closing empties the conversation', () => {
    const opened = chatReducer(withThreads, { type: 'threadSelected', thread: withThreads.threads[0] });
    expect(opened).toMatchObject({ selectedChatID: 'A', selectedTitle: 'Title A', messages: [old] });
    expect(chatReducer(opened, { type: 'conversationClosed' })).toMatchObject({ selectedChatID: '', selectedTitle: '', messages: [] });
  });

  test('a started thread goes in front, is opened, and empties the input', () => {
    const state = run(withThreads, [
      { type: 'threadSelected', thread: withThreads.threads[0] },
      { type: 'inputChanged', input: 'draft' },
      { type: 'threadStarted', thread: thread('N') },
    ]);
    expect(state.threads.map((t) => t.ChatID)).toEqual(['N', 'A', 'B']);
    expect(state).toMatchObject({ selectedChatID: 'N', messages: [], input: '' });
  });

  test('a loaded list keeps threads started while it was on its way', () => {
    const state = run(initialChatData, [
      { type: 'threadsLoading' },
      { type: 'threadStarted', thread: thread('N') },
      { type: 'threadsLoaded', threads: [thread('A'), thread('B')] },
    ]);
    expect(state.threads.map((t) => t.ChatID)).toEqual(['N', 'A', 'B']);
    expect(state.threadsLoading).toBe(false);
  });

  test('a failed load keeps its error after a later successful load', () => {
    const state = run(initialChatData, [
      { type: 'threadsLoading' },
      { type: 'threadsFailed', error: 'broken' },
      { type: 'threadsLoading' },
      { type: 'threadsLoaded', threads: [thread('A')] },
    ]);
    expect(state).toMatchObject({ threadsError: 'broken', threadsLoading: false });
    expect(state.threads).toHaveLength(1);
  });

  test('a finished answer is shown and written back into its thread only', () => {
    const one = exchange('A', '1');
    const state = run(withThreads, [
      { type: 'threadSelected', thread: withThreads.threads[0] },
      { type: 'inputChanged', input: 'question 1' },
      { type: 'questionSent', chatID: 'A', question: one.question },
      { type: 'answerGrew', exchange: { ...one, answer: { ...one.answer, MessageContent: ' Hel' } } },
      { type: 'answerEnded', exchange: { ...one, answer: { ...one.answer, MessageContent: ' Hello' } } },
    ]);
    const expected = ['m1=earlier', 'q-1=question 1', 'a-1= Hello'];
    expect(state.input).toBe('');
    expect(ids(state.messages)).toEqual(expected);
    expect(ids(state.threads[0].Chats)).toEqual(expected);
    expect(state.threads[0]).toMatchObject({ ChatTitle: 'Title A', lastDateSent: '2025-03-07T10:00:00.000Z' });
    expect(state.threads[1].Chats).toEqual([]);
  });

  test('two overlapping answers in one thread both grow and both are kept', () => {
    const one = exchange('A', '1');
    const two = exchange('A', '2');
    const grow = (ex: Exchange, text: string, type: 'answerGrew' | 'answerEnded' = 'answerGrew'): ChatAction => ({
      type,
      exchange: { ...ex, answer: { ...ex.answer, MessageContent: text } },
    });
    const state = run(withThreads, [
      { type: 'threadSelected', thread: withThreads.threads[0] },
      { type: 'questionSent', chatID: 'A', question: one.question },
      { type: 'questionSent', chatID: 'A', question: two.question },
      grow(two, ' Second'),
      grow(one, ' First'),
      grow(two, ' Second answer'),
      grow(two, ' Second answer', 'answerEnded'),
      grow(one, ' First answer'),
    ]);
    const whileFirstStreams = ['m1=earlier', 'q-1=question 1', 'a-1= First answer', 'q-2=question 2', 'a-2= Second answer'];
    expect(ids(state.messages)).toEqual(whileFirstStreams);
    // The second ended first: its write-back holds the first answer as far as it had come.
    expect(ids(state.threads[0].Chats)).toEqual(['m1=earlier', 'q-1=question 1', 'a-1= First', 'q-2=question 2', 'a-2= Second answer']);
    const ended = chatReducer(state, grow(one, ' First answer!', 'answerEnded'));
    const final = ['m1=earlier', 'q-1=question 1', 'a-1= First answer!', 'q-2=question 2', 'a-2= Second answer'];
    expect(ids(ended.messages)).toEqual(final);
    expect(ids(ended.threads[0].Chats)).toEqual(final);
  });

  test('an answer streaming while another thread is open stays out of it and is written to its own thread', () => {
    const one = exchange('A', '1');
    const opened = run(withThreads, [
      { type: 'threadSelected', thread: withThreads.threads[0] },
      { type: 'questionSent', chatID: 'A', question: one.question },
      { type: 'answerGrew', exchange: { ...one, answer: { ...one.answer, MessageContent: ' Hi' } } },
      { type: 'threadSelected', thread: withThreads.threads[1] },
      { type: 'answerGrew', exchange: { ...one, answer: { ...one.answer, MessageContent: ' Hi there' } } },
    ]);
    expect(opened.messages).toEqual([]);
    const ended = chatReducer(opened, { type: 'answerEnded', exchange: { ...one, answer: { ...one.answer, MessageContent: ' Hi there' } } });
    expect(ended.messages).toEqual([]);
    expect(ended.threads[1].Chats).toEqual([]);
    expect(ids(ended.threads[0].Chats)).toEqual(['m1=earlier', 'q-1=question 1', 'a-1= Hi there']);
  });

  test('going back to the thread while its answer streams shows the exchange again', () => {
    const one = exchange('A', '1');
    const state = run(withThreads, [
      { type: 'threadSelected', thread: withThreads.threads[0] },
      { type: 'questionSent', chatID: 'A', question: one.question },
      { type: 'threadSelected', thread: withThreads.threads[1] },
      { type: 'threadSelected', thread: withThreads.threads[0] },
      { type: 'answerGrew', exchange: { ...one, answer: { ...one.answer, MessageContent: ' Back' } } },
    ]);
    expect(ids(state.messages)).toEqual(['m1=earlier', 'q-1=question 1', 'a-1= Back']);
  });
});

describe('streaming answers and announcements', () => {
  test('each answer counts as streaming in its thread until it ends or fails; each end is announced anew', () => {
    const one = exchange('A', '1', 'done');
    const three = exchange('B', '3', 'other');
    let state = run(withThreads, [
      { type: 'threadSelected', thread: withThreads.threads[0] },
      { type: 'answerStarted', chatID: 'A' },
      { type: 'answerStarted', chatID: 'A' },
      { type: 'answerStarted', chatID: 'B' },
      { type: 'answerGrew', exchange: one },
    ]);
    expect(state.streamingChats).toEqual(['A', 'A', 'B']);
    expect(state.announcement).toBeNull();

    state = run(state, [{ type: 'answerEnded', exchange: one }]);
    expect(state.streamingChats).toEqual(['A', 'B']);
    expect(state.announcement).toEqual({ text: 'Answer complete', count: 1 });

    state = run(state, [{ type: 'answerFailed', chatID: 'A', message: 'Transmission failed.' }]);
    expect(state.streamingChats).toEqual(['B']);
    expect(state.announcement).toEqual({ text: 'Transmission failed.', count: 2 });

    // An answer ending in a thread not open is announced too; the same words get a new count.
    state = run(state, [{ type: 'answerEnded', exchange: three }]);
    expect(state.streamingChats).toEqual([]);
    expect(state.announcement).toEqual({ text: 'Answer complete', count: 3 });
  });
});
