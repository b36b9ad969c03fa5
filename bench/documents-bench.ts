// Speed of the Notara view in Chromium (real layout and paint), beside a plain <textarea>
// floor measured in the same run:
//   - reading mode: a 200 KB Markdown document opened from its card, click → next frame;
//   - editing: one keystroke with that document in the editor, input event → next frame
//     (goal: under one frame, 16 ms; the rendered document and the card grid are not drawn
//     again while typing);
//   - the library: 1,000 documents, entering the tab → first frame with every card.
//
// Needs the pages built for the e2e fake service (scripts/bench.sh does that):
//   ZANDEL_SERVICE_BASE_URL=http://127.0.0.1:47810 npm run build && npx jiti bench/documents-bench.ts
import type { Page } from 'playwright-core';
import { openApp, stopAll, type OpenedApp } from '../tests/e2e/harness';
import holdRunLock from '../tests/e2e/harness/runLock';

const SIGNED_IN = { logged_in: 'true', account_id: 'bench-acc', username: 'Bench', email: 'bench@example.com' };
const DOCUMENT_BYTES = 200 * 1024;
const LIBRARY_SIZE = 1000;
const OPENS = 7;
const KEYSTROKES = 60;
const FRAME_MS = 16;

function bigDocument(): string {
  let text = '';
  for (let i = 1; text.length < DOCUMENT_BYTES; i++) {
    text += `## Section ${i}\n\nThis paragraph has **bold**, *italic*, \`code\` and a [link](https://example.com/${i}). `;
    text += 'The quick brown fox jumps over the lazy dog while the notes keep growing. '.repeat(4);
    text += `\n\n- first point ${i}\n- second point\n\n| Key | Value |\n|---|---|\n| a${i} | ${i * 3} |\n\n\`\`\`ts\nconst value${i} = ${i};\n\`\`\`\n\n`;
  }
  return text;
}

const median = (samples: number[]) => [...samples].sort((a, b) => a - b)[Math.floor(samples.length / 2)];
const p95 = (samples: number[]) => [...samples].sort((a, b) => a - b)[Math.min(samples.length - 1, Math.floor(samples.length * 0.95))];
const ms = (value: number) => `${value.toFixed(2)} ms`;

/** Runs in the page: `start()` then the next frame's end, in ms. */
const AFTER_NEXT_FRAME = 'new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)))';

async function enterNotara(app: OpenedApp, notes: unknown[]): Promise<number> {
  const page = app.page;
  app.service.handle('GET', '/api/tarvel/webapp/get_notes', () => ({ json: { Notes: notes } }));
  await page.getByRole('button', { name: 'Notara', exact: true }).waitFor();
  // Entering the tab → the first frame showing every card (or the empty box).
  return page.evaluate(
    async ({ count, afterFrame }) => {
      const start = performance.now();
      const button = [...document.querySelectorAll('button')].find((node) => node.textContent?.trim().startsWith('Notara'));
      button?.click();
      await new Promise<void>((done) => {
        const check = () => {
          const shown = document.querySelectorAll('[data-testid="document-grid"] [data-testid="document-open"]').length;
          if (shown === count) done();
          else requestAnimationFrame(check);
        };
        check();
      });
      await (0, eval)(afterFrame);
      return performance.now() - start;
    },
    { count: notes.length, afterFrame: AFTER_NEXT_FRAME },
  );
}

async function leaveToHome(page: Page) {
  await page.getByRole('button', { name: 'Back to Dashboard' }).click();
  await page.getByRole('button', { name: 'Notara', exact: true }).waitFor();
}

/** Click on a card → the first frame after the rendered document is in place. */
async function openTimes(page: Page): Promise<number[]> {
  const samples: number[] = [];
  for (let i = 0; i < OPENS; i++) {
    samples.push(
      await page.evaluate(async (afterFrame) => {
        const start = performance.now();
        (document.querySelector('[data-testid="document-grid"] [data-testid="document-open"]') as HTMLElement).click();
        // React commits the click's update in a microtask; then the frame that draws it.
        while (!document.querySelector('[data-testid="document-reader"] h2')) await Promise.resolve();
        await (0, eval)(afterFrame);
        return performance.now() - start;
      }, AFTER_NEXT_FRAME),
    );
    await page.getByRole('button', { name: '← Back' }).click();
  }
  return samples;
}

/** The same text put into a new plain <textarea> → next frame. */
async function floorOpenTimes(page: Page, text: string): Promise<number[]> {
  const samples: number[] = [];
  for (let i = 0; i < OPENS; i++) {
    samples.push(
      await page.evaluate(
        async ({ value, afterFrame }) => {
          const start = performance.now();
          const area = document.createElement('textarea');
          area.id = 'floor';
          area.style.cssText = 'position:fixed;left:0;top:0;width:700px;height:600px;z-index:999';
          area.value = value;
          document.body.append(area);
          await (0, eval)(afterFrame);
          const took = performance.now() - start;
          area.remove();
          return took;
        },
        { value: text, afterFrame: AFTER_NEXT_FRAME },
      ),
    );
  }
  return samples;
}

/** Real key presses into the focused text area; each input event → the next frame. */
async function keystrokeTimes(page: Page, selector: string): Promise<number[]> {
  await page.evaluate((target) => {
    const area = document.querySelector(target) as HTMLTextAreaElement;
    const samples: number[] = [];
    (window as unknown as { __samples: number[] }).__samples = samples;
    area.addEventListener(
      'input',
      (event) => {
        const began = event.timeStamp;
        requestAnimationFrame(() => setTimeout(() => samples.push(performance.now() - began), 0));
      },
      { capture: true },
    );
    area.focus();
    area.setSelectionRange(area.value.length / 2, area.value.length / 2);
  }, selector);
  for (let i = 0; i < KEYSTROKES; i++) {
    await page.keyboard.press(i % 2 === 0 ? 'a' : 'Backspace');
    await page.waitForTimeout(40);
  }
  await page.waitForTimeout(100);
  return page.evaluate(() => (window as unknown as { __samples: number[] }).__samples);
}

async function main() {
  const release = await holdRunLock();
  const text = bigDocument();
  try {
    const app = await openApp({ path: '/', storage: SIGNED_IN, width: 850, height: 850 });
    const page = app.page;

    // The library: 1,000 cards beside a library of one.
    const notes = Array.from({ length: LIBRARY_SIZE }, (_, i) => ({ Name: `Document ${i + 1}`, Content: `# Doc ${i + 1}`, Created: '2025-03-07T10:15:00.000Z' }));
    await enterNotara(app, notes.slice(0, 1)); // warms the lazily loaded view
    await leaveToHome(page);
    const oneCard: number[] = [];
    const thousandCards: number[] = [];
    for (let i = 0; i < 3; i++) {
      oneCard.push(await enterNotara(app, notes.slice(0, 1)));
      await leaveToHome(page);
      thousandCards.push(await enterNotara(app, notes));
      await leaveToHome(page);
    }

    // Reading and editing a 200 KB document.
    await enterNotara(app, [{ Name: 'Big', Content: text, Created: '2025-03-07T10:15:00.000Z' }]);
    const opens = await openTimes(page);
    const floorOpens = await floorOpenTimes(page, text);
    await page.locator('[data-testid="document-grid"] [data-testid="document-open"]').first().click();
    await page.getByRole('button', { name: 'Edit Document' }).click();
    const keys = await keystrokeTimes(page, 'textarea[aria-label="Document text"]');
    await page.evaluate((value) => {
      const area = document.createElement('textarea');
      area.id = 'floor';
      area.style.cssText = 'position:fixed;left:0;top:0;width:700px;height:600px;z-index:999';
      area.value = value;
      document.body.append(area);
    }, text);
    const floorKeys = await keystrokeTimes(page, '#floor');
    await app.close();

    console.log(`reading mode, ${(text.length / 1024).toFixed(0)} KB document (click → next frame, median of ${OPENS}):`);
    console.log(`  Notara render ${ms(median(opens))}, plain <textarea> floor ${ms(median(floorOpens))}, ratio ${(median(opens) / median(floorOpens)).toFixed(1)}×`);
    console.log(`editing, one keystroke with that document (input → next frame, ${keys.length} keys):`);
    console.log(`  Notara editor median ${ms(median(keys))}, p95 ${ms(p95(keys))}; plain <textarea> floor median ${ms(median(floorKeys))}, p95 ${ms(p95(floorKeys))}; ratio ${(median(keys) / median(floorKeys)).toFixed(2)}×`);
    console.log(`  goal ${FRAME_MS} ms per keystroke: ${p95(keys) < FRAME_MS ? 'met' : 'NOT met'} (p95)`);
    console.log(`library list mode, first paint (tab entered → frame with every card, median of 3):`);
    console.log(`  ${LIBRARY_SIZE} documents ${ms(median(thousandCards))}, 1 document ${ms(median(oneCard))}, ratio ${(median(thousandCards) / median(oneCard)).toFixed(1)}×`);
  } finally {
    await stopAll();
    await release();
  }
}

void main();
