import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';

/** The WCAG 2.0/2.1 A and AA rule sets the pages are held to. */
const WCAG_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

export interface AxeFinding {
  rule: string;
  impact: string;
  /** CSS selector of each offending node. */
  targets: string[];
}

interface AxeResultsSubset {
  violations: { id: string; impact?: string | null; nodes: { target: unknown[] }[] }[];
}

const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

/**
 * Runs axe-core on the page as it is now and returns the serious and critical violations.
 * `exclude` takes CSS selectors of nodes left out of the run (each caller says why).
 */
export async function seriousAxeFindings(page: Page, exclude: string[] = []): Promise<AxeFinding[]> {
  await page.addScriptTag({ path: axeSource });
  const results = await page.evaluate(
    async ({ tags, excluded }) => {
      const axe = (window as unknown as { axe: { run: (context: unknown, options: unknown) => Promise<unknown> } }).axe;
      const context = excluded.length > 0 ? { include: [document], exclude: excluded.map((selector) => [selector]) } : document;
      return axe.run(context, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'] });
    },
    { tags: WCAG_TAGS, excluded: exclude },
  );
  return (results as AxeResultsSubset).violations
    .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
    .map((violation) => ({
      rule: violation.id,
      impact: violation.impact ?? '',
      targets: violation.nodes.map((node) => node.target.map(String).join(' ')),
    }));
}
