// A file dragged from another application onto the window reaches the
// page's own drop target with its contents (see shell/gtk/drop_target.h).
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appBinary, waitFor } from './harness';
import { appSuite } from './suite';
import type { Session } from './webdriver';

const dragSource = resolve(
  process.env.ZANDEL_DRAG_SOURCE ?? join(dirname(appBinary), '../tests/app/zandel_drag_source'),
);

describe('file drop', () => {
  const suite = appSuite();
  const { desktop } = suite;
  let app: Session;
  let source: ChildProcess | undefined;
  const run = promisify(execFile);
  const xdotool = (...args: string[]) => run('xdotool', args, { env: { ...process.env, DISPLAY: desktop.display } });

  beforeAll(async () => {
    app = await suite.launch();
  });

  afterAll(() => {
    source?.kill();
  });

  it('delivers a dropped file to the page drop handler', async () => {
    // A drop zone over the whole page that records what arrives.
    await app.execute(`
      window.__drops = [];
      const zone = document.createElement('div');
      zone.style.cssText = 'position:fixed;inset:0;z-index:2147483647;background:#eef';
      document.body.append(zone);
      zone.addEventListener('dragover', (e) => e.preventDefault());
      zone.addEventListener('drop', async (e) => {
        e.preventDefault();
        const files = [...e.dataTransfer.files];
        window.__drops.push(await Promise.all(files.map(async (f) => ({ name: f.name, text: await f.text() }))));
      });`);

    const file = join(desktop.root, 'notes for the drop.txt');
    writeFileSync(file, 'dropped contents\n');
    source = spawn(dragSource, [file], { env: { ...process.env, DISPLAY: desktop.display }, stdio: 'ignore' });
    await waitFor(async () => {
      const found = await xdotool('search', '--onlyvisible', '--name', 'drag source').catch(() => undefined);
      return found?.stdout.trim() ? true : undefined;
    }, 'the drag source window');

    // Press on the source, move across onto the app window, release.
    await xdotool('mousemove', '1100', '200');
    await xdotool('mousedown', '1');
    for (const x of [1080, 1040, 980, 900, 800, 650, 500, 400]) {
      await xdotool('mousemove', String(x), '300');
      await new Promise((r) => setTimeout(r, 80));
    }
    await new Promise((r) => setTimeout(r, 400));
    await xdotool('mousemove', '410', '310');
    await new Promise((r) => setTimeout(r, 400));
    await xdotool('mouseup', '1');

    const drops = await waitFor(async () => {
      const list = await app.execute<unknown[][]>('return window.__drops');
      return list.some((files) => files.length > 0) ? list : undefined;
    }, 'a drop with files');
    expect(drops.filter((files) => files.length > 0)).toEqual([
      [{ name: 'notes for the drop.txt', text: 'dropped contents\n' }],
    ]);
  });
});
