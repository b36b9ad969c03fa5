// Local storage and cookies across two launches of the app.
import { describe, expect, it } from 'vitest';
import { appOrigin } from './harness';
import { appSuite } from './suite';

describe('persistence', () => {
  const { desktop } = appSuite();

  it('keeps local storage and max-age cookies across a restart, but not session cookies', async () => {
    const first = await desktop.launch();
    await first.navigate(`${appOrigin}/login/`);
    await first.execute(`
      localStorage.setItem('zandel-test', 'kept');
      document.cookie = 'persistent=yes; max-age=86400; path=/';
      document.cookie = 'session=yes; path=/';`);
    expect(await first.execute<string>('return document.cookie')).toContain('session=yes');
    await first.end();

    const second = await desktop.launch();
    await second.navigate(`${appOrigin}/login/`);
    const state = await second.execute<{ storage: string | null; cookie: string }>(
      `return { storage: localStorage.getItem('zandel-test'), cookie: document.cookie };`,
    );
    await second.end();
    expect(state.storage).toBe('kept');
    expect(state.cookie).toContain('persistent=yes');
    expect(state.cookie).not.toContain('session=yes');
  });
});
