import { describe, expect, it } from 'vitest';
import { MARKDOWN_STEPS, MAX_REVEAL_STEP, MIN_REVEAL_STEP, nextRevealStep } from './revealStep';

describe('nextRevealStep', () => {
  it.each([
    // step, characters added, layout ms, next step
    [4_096, 4_096, 2, 6_144], // a whole step laid out quickly: grows by half
    [4_096, 1_000, 2, 4_096], // a small arrival says nothing about a whole step
    [4_096, 4_096, 12, 4_096], // in the band: kept
    [32_768, 32_768, 100, 3_932], // WebKitGTK's 32 K step: cut to what fits 12 ms
    [4_096, 20_000, 40, 4_096], // a large first draw never makes the step larger
    [MAX_REVEAL_STEP, MAX_REVEAL_STEP, 1, MAX_REVEAL_STEP], // never above the largest step
    [MIN_REVEAL_STEP, MIN_REVEAL_STEP, 500, MIN_REVEAL_STEP], // never below the smallest
  ])('step %i, %i characters added in %i ms: next %i', (step, added, layoutMs, next) => {
    expect(nextRevealStep(step, added, layoutMs)).toBe(next);
  });

  it('settles where a step lays out within the long-layout limit when time grows with the step', () => {
    // An engine that needs 3 µs per character plus 1 ms per step.
    const layout = (characters: number) => 1 + characters * 0.003;
    let step = 32_768;
    for (let frame = 0; frame < 30; frame++) step = nextRevealStep(step, step, layout(step));
    expect(layout(step)).toBeLessThanOrEqual(16);
    expect(step).toBeGreaterThan(1_500);
  });

  it.each([
    // step, characters added, ms, next step: Markdown's own bounds
    [1_024, 1_024, 60, 256], // WebKitGTK parsing a dense kilobyte: down to the smallest
    [256, 256, 2, 384], // quick again: grows
    [32_768, 32_768, 1, 32_768], // never above the largest
  ])('Markdown: step %i, %i characters added in %i ms: next %i', (step, added, ms, next) => {
    expect(nextRevealStep(step, added, ms, MARKDOWN_STEPS)).toBe(next);
  });
});
