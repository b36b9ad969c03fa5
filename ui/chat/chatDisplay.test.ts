import type { MessageRecord, ThreadRecord } from './chatTypes';
import { formatChatDate } from './formatChatDate';
import { PREVIEW_CHARACTERS, historyTitle, mobileTitle, threadPreview } from './threadPreview';

describe('date label', () => {
  test.each([
    ['a UTC date-time', new Date(2025, 2, 7, 12, 30).toISOString(), '03/07/2025'],
    ['late in the local day', new Date(2024, 11, 31, 23, 59).toISOString(), '12/31/2024'],
    ['a date-time without a zone (local)', '2025-03-07T00:10:00', '03/07/2025'],
    ['text that is not a date', 'yesterday', 'yesterday'],
    ['an empty text', '', ''],
  ])('%s', (_name, value, label) => {
    expect(formatChatDate(value)).toBe(label);
  });
});

const message = (ContentType: string, userSent: boolean, MessageContent = 'hi there'): MessageRecord => ({
  MessageID: crypto.randomUUID(),
  ContentType,
  MessageContent,
  userSent,
});
const thread = (ChatTitle: string, Chats: MessageRecord[]): ThreadRecord => ({ ChatID: 'c', ChatTitle, lastDateSent: '', Chats });

describe('thread preview', () => {
  test.each([
    ['the user\'s "String" message', [message('Image', false), message('String', true)], { speaker: 'You:', text: 'hi there' }],
    ['the assistant\'s "String" message', [message('String', false)], { speaker: 'Ilvo:', text: 'hi there' }],
    ['an "Image" last message', [message('String', true), message('Image', false, 'iVBOR')], null],
    ['a message made in this session ("string")', [message('string', true)], null],
    ['no messages', [], null],
    ['a long message: what one line can show', [message('String', false, 'ab'.repeat(5000))], { speaker: 'Ilvo:', text: 'ab'.repeat(PREVIEW_CHARACTERS / 2) }],
    ['a long message cut between a character pair', [message('String', false, 'a'.repeat(PREVIEW_CHARACTERS - 1) + '😀'.repeat(10))], { speaker: 'Ilvo:', text: 'a'.repeat(PREVIEW_CHARACTERS - 1) }],
  ])('%s', (_name, chats, preview) => {
    expect(threadPreview(thread('t', chats))).toEqual(preview);
  });

  test.each([
    ['', 'New Chat', 'Untitled Chat'],
    ['Plans', 'Plans', 'Plans'],
  ])('title %j is %j on the history list and %j on the list screen', (title, history, mobile) => {
    expect(historyTitle(thread(title, []))).toBe(history);
    expect(mobileTitle(thread(title, []))).toBe(mobile);
  });
});
