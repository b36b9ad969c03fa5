import { render, screen, waitFor } from '@testing-library/react';
import { ChatAnswer } from './ChatAnswer';
import { MARKDOWN_STEPS } from './revealStep';

describe('a long answer', () => {
  // Sections of a table and a formula, far more than one step long.
  const section = (i: number) => `## Part ${i}\n\n| n | square |\n|---|---|\n| ${i} | $${i}^2$ |\n\nText of part ${i}.\n\n`;
  const text = Array.from({ length: 150 }, (_, i) => section(i)).join('');

  test('is drawn in steps that end at a line end, and whole in the end', async () => {
    render(<ChatAnswer text={text} className="" testId="answer" />);
    const headings = () => screen.getByTestId('answer').querySelectorAll('h2').length;
    // The first frame draws one step, up to the step's size, cut at a line end.
    const first = headings();
    expect(first).toBeGreaterThan(0);
    expect(first).toBeLessThan(150);
    expect(first * section(0).length).toBeLessThanOrEqual(MARKDOWN_STEPS.first + section(0).length);
    for (const paragraph of screen.getByTestId('answer').querySelectorAll('p')) expect(paragraph.textContent).toMatch(/^(Text of part \d+\.|\| n \| square \|)$/);
    await waitFor(() => expect(headings()).toBe(150), { timeout: 60_000 });
    expect(screen.getByTestId('answer').querySelectorAll('.katex').length).toBe(150);
  }, 90_000);
});
