import { afterEach, describe, expect, it, vi } from 'vitest';
import { copyText } from './copyText';

function offerClipboard(writeText: ((text: string) => Promise<void>) | undefined) {
  Object.defineProperty(navigator, 'clipboard', { configurable: true, value: writeText ? { writeText } : undefined });
}

/** Stands in for the page's copy command, recording what was selected when it ran. */
function fakeCopyCommand(result: boolean | Error) {
  const copied: string[] = [];
  const execCommand = vi.fn((command: string) => {
    const area = document.activeElement as HTMLTextAreaElement;
    copied.push(`${command}:${area.value.slice(area.selectionStart, area.selectionEnd)}`);
    if (result instanceof Error) throw result;
    return result;
  });
  Object.defineProperty(document, 'execCommand', { configurable: true, value: execCommand });
  return { copied, execCommand };
}

afterEach(() => {
  offerClipboard(undefined);
});

describe('copyText', () => {
  it('uses the system clipboard when it accepts', async () => {
    const writeText = vi.fn(async () => {});
    offerClipboard(writeText);
    const { execCommand } = fakeCopyCommand(true);
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    expect(await copyText('hello')).toBe(true);
    expect(writeText).toHaveBeenCalledWith('hello');
    expect(execCommand).not.toHaveBeenCalled();
    expect(log).toHaveBeenCalledWith('Copied to clipboard');
  });

  it.each([
    ['the clipboard refuses', () => offerClipboard(async () => Promise.reject(new DOMException('denied', 'NotAllowedError')))],
    ['there is no clipboard', () => offerClipboard(undefined)],
  ])('falls back to a hidden text area when %s', async (_case, setUp) => {
    setUp();
    const { copied } = fakeCopyCommand(true);
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    expect(await copyText('two\nlines')).toBe(true);
    expect(copied).toEqual(['copy:two\nlines']);
    expect(log).toHaveBeenCalledWith('Copied to clipboard (fallback)');
    expect(document.querySelector('textarea')).toBeNull();
  });

  it.each([
    ['raises an error', new Error('no copying here')],
    ['is refused', false],
  ])('reports failure when the copy command %s', async (_case, result) => {
    offerClipboard(undefined);
    fakeCopyCommand(result);
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await copyText('x')).toBe(false);
    expect(error).toHaveBeenCalledWith('Clipboard copy failed:', expect.any(Error));
    expect(document.querySelector('textarea')).toBeNull();
  });
});
