import { IdleWatch, IDLE_DELAY_MS } from './idleWatch';

describe('the idle rule', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test('offers the bar 3000 ms after the last typed change, not before', () => {
    const onIdle = vi.fn();
    const watch = new IdleWatch(onIdle);
    watch.typed('a');
    vi.advanceTimersByTime(IDLE_DELAY_MS - 1);
    expect(onIdle).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(onIdle).toHaveBeenCalledTimes(1);
    expect(IDLE_DELAY_MS).toBe(3000);
  });

  test('typing again restarts the wait and keeps one timer', () => {
    const onIdle = vi.fn();
    const watch = new IdleWatch(onIdle);
    watch.typed('a');
    vi.advanceTimersByTime(2000);
    watch.typed('ab');
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(2000);
    expect(onIdle).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1000);
    expect(onIdle).toHaveBeenCalledTimes(1);
  });

  test.each([
    ['only blanks', '   ', false],
    ['only line breaks and tabs', '\n\t\n', false],
    ['empty', '', false],
    ['one character', 'x', true],
    ['text inside blanks', '  x  ', true],
  ])('text that is %s', (_case, text, offered) => {
    const onIdle = vi.fn();
    new IdleWatch(onIdle).typed(text);
    vi.advanceTimersByTime(IDLE_DELAY_MS);
    expect(onIdle).toHaveBeenCalledTimes(offered ? 1 : 0);
  });

  test('the text judged is the one after the change that started the timer', () => {
    const onIdle = vi.fn();
    const watch = new IdleWatch(onIdle);
    watch.typed('words');
    watch.typed('   ');
    vi.advanceTimersByTime(IDLE_DELAY_MS);
    expect(onIdle).not.toHaveBeenCalled();
  });

  test('cancel drops the pending timer', () => {
    const onIdle = vi.fn();
    const watch = new IdleWatch(onIdle);
    watch.typed('a');
    watch.cancel();
    expect(watch.pending).toBe(false);
    vi.advanceTimersByTime(10_000);
    expect(onIdle).not.toHaveBeenCalled();
  });
});
