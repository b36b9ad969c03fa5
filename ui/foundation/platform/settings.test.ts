import { describe, expect, it } from 'vitest';
import { isLoopbackService } from './settings';

describe('isLoopbackService', () => {
  it.each([
    ['http://127.0.0.1:47830', true],
    ['http://localhost:47830', true],
    ['http://[::1]:47830', true],
    ['https://127.0.0.1:47830', false],
    ['https://api.example.com', false],
    ['http://127.0.0.1.example.com', false],
    ['http://localhost.example.com:80', false],
    ['not a url', false],
  ])('%s → %s', (url, expected) => {
    expect(isLoopbackService(url)).toBe(expected);
  });
});
