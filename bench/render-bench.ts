// The answer renderer's math variant in Chromium (real style and layout) on a 20 KB
// answer with 63 formulas, streamed in 500 chunks with a render after each:
//   - ours (<Markdown variant="math">): per chunk median and p95 (render, commit and
//     layout), and one full render of the whole answer, cold (no formula typeset yet) and
//     warm, split into typesetting, React render and commit, and layout;
//   - beside a naive full re-render per chunk (react-markdown with remark-math and
//     rehype-katex on the whole text each time) and beside `streamdown` given the same
//     text and the same math plugins, in streaming mode.
//
//   npx jiti bench/render-bench.ts
import { resolve } from 'node:path';
import { openBenchPage, ms, ratio, repo, summary } from './stream-bench-kit';

const TARGET_BYTES = 20_000;
const CHUNK_COUNT = 500;
const FRAME_MS = 16;
const FULL_RENDER_GOAL_MS = 300;

const section = (i: number) => `## Step ${i}: the quadratic case

Given $a x^2 + b x + c = 0$ with $a \\neq 0$, the roots are
$$
x_{1,2} = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}
$$
so for $a = ${i}$, $b = -3$ and $c = 1$ the discriminant is $\\Delta = 9 - 4 \\cdot ${i}$.

- **Case 1:** $\\Delta > 0$ gives two real roots, e.g. $\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}$.
- **Case 2:** $\\Delta = 0$ gives one root; see [the notes](https://example.com/notes/${i}).

\`\`\`python
def roots(a, b, c):
    return (-b + (b*b - 4*a*c) ** 0.5) / (2*a)
\`\`\`

`;

function buildAnswer(): string {
  let answer = '';
  for (let i = 1; answer.length < TARGET_BYTES; i++) answer += section(i);
  return answer;
}

const at = (path: string) => JSON.stringify(resolve(repo, path));

const ENTRY = `
import { createElement } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import ReactMarkdown from 'react-markdown';
import remarkMath from 'remark-math';
import rehypeKatex from 'rehype-katex';
import katex from 'katex';
import { Streamdown } from 'streamdown';
import { Markdown } from ${at('ui/foundation/render/index.ts')};
import ${at('ui/foundation/ui/fonts.ts')};
import ${at('ui/foundation/ui/base.css')};

const box = document.getElementById('root');
box.style.cssText = 'width: 800px';
let root = createRoot(box);
const KATEX = { strict: 'error', errorColor: '#cc0000' };
const remark = [remarkMath];
const rehype = [[rehypeKatex, KATEX]];
const views = {
  ours: (text) => createElement(Markdown, { text, variant: 'math' }),
  naive: (text) => createElement('div', { className: 'zandel-markdown' }, createElement(ReactMarkdown, { remarkPlugins: remark, rehypePlugins: rehype }, text)),
  streamdown: (text) => createElement(Streamdown, { mode: 'streaming', remarkPlugins: remark, rehypePlugins: rehype, parseIncompleteMarkdown: false }, text),
};
const layout = () => box.getBoundingClientRect().height + document.body.getBoundingClientRect().height;
const fresh = () => { root.unmount(); root = createRoot(box); };

window.bench = {
  stream(kind, chunks) {
    fresh();
    const times = [];
    let text = '';
    for (const chunk of chunks) {
      text += chunk;
      const start = performance.now();
      flushSync(() => root.render(views[kind](text)));
      layout();
      times.push(performance.now() - start);
    }
    return { times, formulas: box.querySelectorAll('.katex').length };
  },
  full(kind, text) {
    fresh();
    const start = performance.now();
    flushSync(() => root.render(views[kind](text)));
    const committed = performance.now();
    layout();
    const end = performance.now();
    return { total: end - start, react: committed - start, layout: end - committed };
  },
  typesetAll(text) {
    const formulas = [...text.matchAll(/\\$\\$\\n([\\s\\S]*?)\\n\\$\\$|\\$([^$\\n]+)\\$/g)].map((m) => [m[1] ?? m[2], m[1] !== undefined]);
    const start = performance.now();
    for (const [source, display] of formulas) katex.renderToString(source, { ...KATEX, displayMode: display, throwOnError: false });
    return { count: formulas.length, time: performance.now() - start };
  },
};
`;

async function main() {
  const answer = buildAnswer();
  const size = Math.ceil(answer.length / CHUNK_COUNT);
  const chunks = Array.from({ length: CHUNK_COUNT }, (_, i) => answer.slice(i * size, (i + 1) * size));
  const bench = await openBenchPage('render-stream', ENTRY);
  try {
    type Kind = 'ours' | 'naive' | 'streamdown';
    type Api = {
      bench: {
        stream(kind: Kind, chunks: string[]): { times: number[]; formulas: number };
        full(kind: Kind, text: string): { total: number; react: number; layout: number };
        typesetAll(text: string): { count: number; time: number };
      };
    };
    const full = (kind: Kind) => bench.page.evaluate(({ k, text }) => (window as unknown as Api).bench.full(k, text), { k: kind, text: answer });
    const stream = (kind: Kind, pieces: string[]) => bench.page.evaluate(({ k, c }) => (window as unknown as Api).bench.stream(k, c), { k: kind, c: pieces });
    const everyTenth = Array.from({ length: CHUNK_COUNT / 10 }, (_, i) => chunks.slice(i * 10, i * 10 + 10).join(''));

    const cold = await full('ours'); // no formula typeset yet in this page
    const typeset = await bench.page.evaluate((text) => (window as unknown as Api).bench.typesetAll(text), answer);
    const warm = await full('ours');
    const naiveFull = await full('naive');
    const streamdownFull = await full('streamdown');
    console.log(`answer: ${answer.length} characters, ${typeset.count} formulas, ${CHUNK_COUNT} chunks (Chromium)`);
    console.log(`full render, ours: cold ${ms(cold.total)} (React ${ms(cold.react)}, layout ${ms(cold.layout)}), warm ${ms(warm.total)} (React ${ms(warm.react)}, layout ${ms(warm.layout)})`);
    console.log(`  typesetting all formulas alone (KaTeX, no cache): ${ms(typeset.time)}`);
    console.log(`  beside: naive ${ms(naiveFull.total)} (ours cold ${ratio(cold.total, naiveFull.total)}), streamdown ${ms(streamdownFull.total)} (ours cold ${ratio(cold.total, streamdownFull.total)}); goal ${FULL_RENDER_GOAL_MS} ms: ${cold.total < FULL_RENDER_GOAL_MS ? 'met' : 'NOT met'} (cold)`);

    const results: Record<Kind, ReturnType<typeof summary> & { formulas: number }> = {} as never;
    await stream('ours', chunks); // warm-up
    for (const kind of ['ours', 'naive', 'streamdown'] as const) {
      // The naive render costs the same for a text however it grew, so it gets every
      // tenth text only (minutes otherwise).
      const run = await stream(kind, kind === 'naive' ? everyTenth : chunks);
      results[kind] = { ...summary(run.times), formulas: run.formulas };
    }
    const ours = results.ours;
    console.log(`per chunk (render + commit + layout): ours median ${ms(ours.median)}, p95 ${ms(ours.p95)}, max ${ms(ours.max)}; ${ours.formulas} formulas shown`);
    for (const kind of ['naive', 'streamdown'] as const) {
      const other = results[kind];
      console.log(`  ${kind}: median ${ms(other.median)}, p95 ${ms(other.p95)}; ours/${kind} median ${ratio(ours.median, other.median)}, p95 ${ratio(ours.p95, other.p95)}`);
    }
    console.log(`  goal p95 < ${FRAME_MS} ms: ${ours.p95 < FRAME_MS ? 'met' : 'NOT met'}`);
  } finally {
    await bench.close();
  }
}

void main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
