import { act, renderHook } from '@testing-library/react';
import { useCalculator } from './useCalculator';

// Evaluations that finish when the test says so, to put answers out of order.
const pending = new Map<string, (result: string) => void>();
vi.mock('./evaluate', () => ({
  calculate: (input: string) => new Promise<string>((resolve) => pending.set(input, resolve)),
}));

afterEach(() => pending.clear());

test('a result for an older input is dropped, whatever order the answers come in', async () => {
  const { result } = renderHook(() => useCalculator());
  act(() => result.current.setInput('2+'));
  act(() => result.current.setInput('2+3'));
  await act(async () => pending.get('2+3')!('5'));
  await act(async () => pending.get('2+')!('late'));
  expect(result.current).toMatchObject({ input: '2+3', result: '5' });
});

test('clearing the input clears the result at once, and a late answer cannot bring it back', async () => {
  const { result } = renderHook(() => useCalculator());
  act(() => result.current.setInput('9'));
  await act(async () => pending.get('9')!('9'));
  act(() => result.current.setInput('9*'));
  act(() => result.current.setInput(''));
  expect(result.current.result).toBe('');
  await act(async () => pending.get('9*')!(''));
  expect(pending.has('')).toBe(false);
  expect(result.current).toMatchObject({ input: '', result: '' });
});
