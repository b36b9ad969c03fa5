// Shared by the screenshot scripts of tests/app: saving a picture of the real window.
import { execFileSync } from 'node:child_process';
import { mkdirSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { Desktop, startFakeService, type FakeServiceRun } from './harness';
import type { Session } from './webdriver';

export const SCREENSHOT_DIR = resolve(import.meta.dirname, '../../docs/screenshots');

/** An XPath for the element of `tag` whose whole text is `text`. */
export const byText = (text: string, tag = 'button') => `//${tag}[normalize-space()="${text}"]`;

/** Saves docs/screenshots/<name>.png once fonts, transitions and pictures have settled. */
export async function shoot(app: Session, name: string, settleMs = 400): Promise<void> {
  await app.executeAsync(`const done = arguments[0]; document.fonts.ready.then(() => setTimeout(done, ${settleMs}));`);
  const file = resolve(SCREENSHOT_DIR, `${name}.png`);
  const palette = `${file}.8.png`;
  writeFileSync(file, await app.screenshot());
  execFileSync('convert', [file, '-strip', file]);
  // The pages' noise texture defeats PNG compression; 256 dithered colours (no banding in
  // the gradients) halve those pictures. The smaller of the two is kept.
  execFileSync('convert', [file, '-colors', '256', `PNG8:${palette}`]);
  if (statSync(palette).size < statSync(file).size) renameSync(palette, file);
  else rmSync(palette);
  console.log(`saved ${name}.png`);
}

/**
 * Runs a screenshot script: the fake service, Xvfb and the program started, `take` called
 * with the window, everything stopped afterwards; a failure sets the exit status.
 */
export async function runScreenshots(take: (app: Session, fake: FakeServiceRun, desktop: Desktop) => Promise<void>): Promise<void> {
  mkdirSync(SCREENSHOT_DIR, { recursive: true });
  const fake = await startFakeService();
  const desktop = new Desktop();
  let app: Session | undefined;
  try {
    await desktop.start();
    app = await desktop.launch();
    await take(app, fake, desktop);
  } catch (error) {
    console.error(error);
    process.exitCode = 1;
  } finally {
    await app?.end().catch(() => undefined);
    await desktop.stop();
    await fake.stop();
  }
}
