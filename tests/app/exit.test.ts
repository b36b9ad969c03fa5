// The release behaviour of the program itself, started directly (no WebDriver, no
// arguments): closing its window ends the process with status 0.
import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appBinary, startXvfb } from './harness';

const closeWindow = join(dirname(appBinary), '../tests/app/zandel_close_window');

/**
 * The visible windows of the program titled "Zandel". xdotool's search can meet a window
 * that GTK destroys while it walks the tree (BadWindow); it is then asked again.
 */
function findWindows(pid: number | undefined, env: NodeJS.ProcessEnv): string[] {
  for (let attempt = 1; ; attempt++) {
    try {
      return execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--pid', String(pid), '--name', '^Zandel$'], {
        env,
        timeout: 30_000,
      })
        .toString()
        .trim()
        .split('\n');
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
}

describe('the program', () => {
  let xvfb: ChildProcess;
  let display = '';

  beforeAll(async () => {
    ({ process: xvfb, display } = await startXvfb());
  });
  afterAll(() => {
    xvfb?.kill();
  });

  it('opens one 850 x 850 window titled "Zandel" and exits with 0 when it is closed', async () => {
    const root = mkdtempSync(join(tmpdir(), 'zandel-exit-'));
    const env = { ...process.env, DISPLAY: display, XDG_DATA_HOME: join(root, 'data'), WAYLAND_DISPLAY: '' };
    const app = spawn(appBinary, [], { env, stdio: 'ignore' });
    const exited = new Promise<number | null>((resolve) => app.once('exit', (code) => resolve(code)));
    try {
      const found = findWindows(app.pid, env);
      expect(found).toHaveLength(1);
      const geometry = execFileSync('xdotool', ['getwindowgeometry', found[0]], { env }).toString();
      expect(geometry).toContain('850x850');

      execFileSync(closeWindow, [found[0]], { env });
      expect(await exited).toBe(0);
    } finally {
      app.kill('SIGKILL');
    }
  });
});
