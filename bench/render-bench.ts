// Speed of the answer renderer's math variant on a streamed 20 KB answer with formulas.
//
//   npx jiti bench/render-bench.ts
//
// Loads the renderer through Vite (same transforms as the app) and renders it with React's
// DOM renderer into a jsdom document, the way the page does, keeping one root for the
// whole stream. Prints the time of one full render and of a 500-chunk stream.
import { JSDOM } from 'jsdom';
import { createServer } from 'vite';
import type { ComponentType } from 'react';

const TARGET_BYTES = 20_000;
const CHUNK_COUNT = 500;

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

function chunksOf(text: string, count: number): string[] {
  const size = Math.ceil(text.length / count);
  return Array.from({ length: count }, (_, i) => text.slice(i * size, (i + 1) * size));
}

async function main() {
  const server = await createServer({
    configFile: 'vite.config.ts',
    server: { middlewareMode: true, hmr: false },
    appType: 'custom',
    logLevel: 'error',
  });
  try {
    // react-dom looks for a document when it loads, so the globals come first.
    const { window } = new JSDOM('<!doctype html><div id="root"></div>');
    Object.assign(globalThis, { window, document: window.document, navigator: window.navigator });
    const { createElement } = await import('react');
    const { flushSync } = await import('react-dom');
    const { createRoot } = await import('react-dom/client');
    const { Markdown } = (await server.ssrLoadModule('/foundation/render/markdown/Markdown.tsx')) as {
      Markdown: ComponentType<{ text: string; variant: 'math' }>;
    };
    const container = window.document.getElementById('root') as HTMLElement;
    const newRoot = () => createRoot(container);
    let root = newRoot();
    const render = (text: string) => flushSync(() => root.render(createElement(Markdown, { text, variant: 'math' })));

    const answer = buildAnswer();
    render(answer); // warm-up: module loading and JIT
    root.unmount();
    root = newRoot();
    let start = performance.now();
    render(answer);
    const once = performance.now() - start;
    root.unmount();
    root = newRoot();

    const chunks = chunksOf(answer, CHUNK_COUNT);
    let received = '';
    const durations: number[] = [];
    start = performance.now();
    for (const chunk of chunks) {
      received += chunk;
      const before = performance.now();
      render(received);
      durations.push(performance.now() - before);
    }
    const streamed = performance.now() - start;
    durations.sort((a, b) => a - b);
    const percentile = (p: number) => durations[Math.min(durations.length - 1, Math.floor(p * durations.length))];

    root.unmount();
    console.log(`answer: ${answer.length} characters, ${CHUNK_COUNT} chunks`);
    console.log(`full render once:            ${once.toFixed(1)} ms`);
    console.log(`stream, render after each:   ${streamed.toFixed(0)} ms total`);
    console.log(`  one re-render:             ${(streamed / CHUNK_COUNT).toFixed(1)} ms average, ` +
      `${percentile(0.5).toFixed(1)} ms median, ${percentile(0.95).toFixed(1)} ms 95th percentile, ` +
      `${durations[durations.length - 1].toFixed(1)} ms slowest`);
  } finally {
    await server.close();
  }
}

void main();
