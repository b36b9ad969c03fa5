// Shared by the answer renderer's benches (Chromium and WebKitGTK): the 20 KB answer with
// formulas, the bench page's entry module, and the measuring run that prints the figures.
// Each engine's bench only opens the page and says how to call `window.bench` in it.
import { resolve } from 'node:path';
import { ms, ratio, repo, summary, type Summary } from './stream-bench-kit';

const TARGET_BYTES = 20_000;
export const CHUNK_COUNT = 500;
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

/** The bench answer: quadratic-case sections up to 20 KB. */
export function buildAnswer(): string {
  let answer = '';
  for (let i = 1; answer.length < TARGET_BYTES; i++) answer += section(i);
  return answer;
}

const chatSection = (i: number) => `### ${i + 1}. Sorting run ${i + 1}

The cost grows as $T_{${i}}(n) = ${i + 2} n \\log_2 n + O(n)$ for inputs of this shape, measured over ten runs each.

| Algorithm | Average | Stable |
|---|---|---|
| insertion sort | $O(n^{${(i % 3) + 2}})$ | yes |
| merge sort | n log n | yes |

\`\`\`python
def insertion_sort(xs):
    for i in range(1, len(xs)):
        j = i
        while j > 0 and xs[j - 1] > xs[j]:
            xs[j - 1], xs[j] = xs[j], xs[j - 1]
            j -= 1
\`\`\`

- keeps equal keys in order
- works in place

`;

/**
 * The chat bench answer: sections of tables, code and lists with two formulas each; 45
 * sections (90 formulas, about 20 KB) unless `bytes` asks for more.
 */
export function buildChatAnswer(bytes = 0): string {
  let answer = '';
  for (let i = 0; i < 45 || answer.length < bytes; i++) answer += chatSection(i);
  return answer;
}

const at = (path: string) => JSON.stringify(resolve(repo, path));

/**
 * The page's entry: `window.bench` renders the answer with ours (<Markdown variant="math">),
 * a naive react-markdown + rehype-katex render of the whole text, or streamdown, in a box
 * 800 px wide, and times it.
 */
export const RENDER_BENCH_ENTRY = `
import { createElement } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import ReactMarkdown from 'react-markdown';
import remarkMath from 'remark-math';
import rehypeKatex from 'rehype-katex';
import katex from 'katex';
import { Streamdown } from 'streamdown';
import { Markdown } from ${at('ui/foundation/render/index.ts')};
import { CHAT_ELEMENTS } from ${at('ui/chat/chatElements.tsx')};
import { GrowingText } from ${at('ui/chat/GrowingText.tsx')};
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
  // The chat's answer bubble: the chat variant with the chat's element rules, and today's plain-text path.
  chat: (text) => createElement('div', { className: 'text-sm leading-relaxed' }, createElement(Markdown, { text, variant: 'chat', components: CHAT_ELEMENTS })),
  plainText: (text) => createElement(GrowingText, { text, className: 'whitespace-pre-wrap break-words text-sm leading-relaxed', testId: 'plain' }),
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
  // The floor: the DOM ours makes for the text, inserted as one HTML string, styled and laid out.
  floor(text, kind = 'ours') {
    fresh();
    flushSync(() => root.render(views[kind](text)));
    const html = box.innerHTML;
    fresh();
    layout();
    const start = performance.now();
    box.innerHTML = html;
    layout();
    const total = performance.now() - start;
    box.innerHTML = '';
    return { total };
  },
  typesetAll(text) {
    const formulas = [...text.matchAll(/\\$\\$\\n([\\s\\S]*?)\\n\\$\\$|\\$([^$\\n]+)\\$/g)].map((m) => [m[1] ?? m[2], m[1] !== undefined]);
    const start = performance.now();
    for (const [source, display] of formulas) katex.renderToString(source, { ...KATEX, displayMode: display, throwOnError: false });
    return { count: formulas.length, time: performance.now() - start };
  },
};
`;

type Kind = 'ours' | 'naive' | 'streamdown' | 'chat' | 'plainText';

/** The page's `window.bench`, as a bench calls it. */
export interface RenderBenchApi {
  stream(kind: Kind, chunks: string[]): Promise<{ times: number[]; formulas: number }>;
  full(kind: Kind, text: string): Promise<{ total: number; react: number; layout: number }>;
  typesetAll(text: string): Promise<{ count: number; time: number }>;
  floor(text: string, kind?: Kind): Promise<{ total: number }>;
}

/** Warm full renders are repeated; the run with the median total counts. */
const FULL_RUNS = 5;

type FullRender = Awaited<ReturnType<RenderBenchApi['full']>>;

async function medianFull(run: () => Promise<FullRender>): Promise<FullRender> {
  const runs: FullRender[] = [];
  for (let i = 0; i < FULL_RUNS; i++) runs.push(await run());
  return runs.sort((a, b) => a.total - b.total)[Math.floor(FULL_RUNS / 2)];
}

/** Calls one of the page's `window.bench` methods with the given arguments. */
export type BenchPageCall = (method: string, ...args: unknown[]) => Promise<unknown>;

/** Runs every measurement on an opened bench page and prints the figures for `engine`. */
export async function runRenderBench(engine: string, callPage: BenchPageCall): Promise<void> {
  const call = (method: string) => (...args: unknown[]) => callPage(method, ...args);
  const bench = { stream: call('stream'), full: call('full'), typesetAll: call('typesetAll'), floor: call('floor') } as RenderBenchApi;
  const answer = buildAnswer();
  const size = Math.ceil(answer.length / CHUNK_COUNT);
  const chunks = Array.from({ length: CHUNK_COUNT }, (_, i) => answer.slice(i * size, (i + 1) * size));
  const everyTenth = Array.from({ length: CHUNK_COUNT / 10 }, (_, i) => chunks.slice(i * 10, i * 10 + 10).join(''));

  const cold = await bench.full('ours', answer); // no formula typeset yet in this page
  const typeset = await bench.typesetAll(answer);
  const warm = await medianFull(() => bench.full('ours', answer));
  const floors: number[] = [];
  for (let i = 0; i < FULL_RUNS; i++) floors.push((await bench.floor(answer)).total);
  const floor = summary(floors).median;
  const naiveFull = await medianFull(() => bench.full('naive', answer));
  const streamdownFull = await medianFull(() => bench.full('streamdown', answer));
  console.log(`answer: ${answer.length} characters, ${typeset.count} formulas, ${CHUNK_COUNT} chunks (${engine})`);
  console.log(`full render, ours: cold ${ms(cold.total)} (React ${ms(cold.react)}, layout ${ms(cold.layout)}), warm ${ms(warm.total)} (React ${ms(warm.react)}, layout ${ms(warm.layout)}; median of ${FULL_RUNS})`);
  console.log(`  typesetting all formulas alone (KaTeX, no cache): ${ms(typeset.time)}`);
  console.log(`  floor, the same DOM inserted as one HTML string with style and layout: ${ms(floor)} (ours warm ${ratio(warm.total, floor)})`);
  console.log(`  beside: naive ${ms(naiveFull.total)} (ours cold ${ratio(cold.total, naiveFull.total)}), streamdown ${ms(streamdownFull.total)} (ours cold ${ratio(cold.total, streamdownFull.total)}); goal ${FULL_RENDER_GOAL_MS} ms: cold ${cold.total < FULL_RENDER_GOAL_MS ? 'met' : 'NOT met'}, warm ${warm.total < FULL_RENDER_GOAL_MS ? 'met' : 'NOT met'}`);

  const results = {} as Record<Kind, Summary & { formulas: number }>;
  await bench.stream('ours', chunks); // warm-up
  for (const kind of ['ours', 'naive', 'streamdown'] as const) {
    // The naive render costs the same for a text however it grew, so it gets every
    // tenth text only (minutes otherwise).
    const run = await bench.stream(kind, kind === 'naive' ? everyTenth : chunks);
    results[kind] = { ...summary(run.times), formulas: run.formulas };
  }
  const ours = results.ours;
  console.log(`per chunk (render + commit + layout): ours median ${ms(ours.median)}, p95 ${ms(ours.p95)}, max ${ms(ours.max)}; ${ours.formulas} formulas shown`);
  for (const kind of ['naive', 'streamdown'] as const) {
    const other = results[kind];
    console.log(`  ${kind}: median ${ms(other.median)}, p95 ${ms(other.p95)}; ours/${kind} median ${ratio(ours.median, other.median)}, p95 ${ratio(ours.p95, other.p95)}`);
  }
  console.log(`  goal p95 < ${FRAME_MS} ms: ${ours.p95 < FRAME_MS ? 'met' : 'NOT met'}`);
}

/**
 * The chat's answer bubble on a 20 KB answer of tables, code and 90 formulas in 500
 * chunks: the chat variant per chunk beside today's plain-text path (the same text drawn
 * as plain text) and the floor (the finished DOM inserted as one HTML string).
 */
export async function runChatRenderBench(engine: string, callPage: BenchPageCall): Promise<void> {
  const call = (method: string) => (...args: unknown[]) => callPage(method, ...args);
  const bench = { stream: call('stream'), floor: call('floor') } as Pick<RenderBenchApi, 'stream' | 'floor'>;
  const answer = buildChatAnswer();
  const size = Math.ceil(answer.length / CHUNK_COUNT);
  const chunks = Array.from({ length: CHUNK_COUNT }, (_, i) => answer.slice(i * size, (i + 1) * size));
  await bench.stream('chat', chunks); // warm-up
  const chat = await bench.stream('chat', chunks);
  const plain = await bench.stream('plainText', chunks);
  const floors: number[] = [];
  for (let i = 0; i < FULL_RUNS; i++) floors.push((await bench.floor(answer, 'chat')).total);
  const ours = summary(chat.times);
  const plainSummary = summary(plain.times);
  const total = chat.times.reduce((sum, time) => sum + time, 0);
  const plainTotal = plain.times.reduce((sum, time) => sum + time, 0);
  console.log(`chat answer: ${answer.length} characters, ${chat.formulas} formulas shown, ${CHUNK_COUNT} chunks (${engine})`);
  console.log(`  per chunk, chat variant: median ${ms(ours.median)}, p95 ${ms(ours.p95)}, max ${ms(ours.max)}; all chunks ${ms(total)}`);
  console.log(`  per chunk, plain-text path: median ${ms(plainSummary.median)}, p95 ${ms(plainSummary.p95)}, max ${ms(plainSummary.max)}; all chunks ${ms(plainTotal)}`);
  console.log(`  floor, the finished DOM inserted as one HTML string: ${ms(summary(floors).median)}; goal p95 < ${FRAME_MS} ms: ${ours.p95 < FRAME_MS ? 'met' : 'NOT met'}`);
}
