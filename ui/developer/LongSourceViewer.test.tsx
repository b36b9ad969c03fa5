import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { LongSourceViewer } from './LongSourceViewer';

const source = Array.from({ length: 5000 }, (_, i) => `value_${i + 1} = ${i + 1}  # line ${i + 1}`).join('\n');

describe('long source viewer', () => {
  it('draws only the lines around the view, numbered from 1, and follows the scrolling', () => {
    render(<LongSourceViewer source={source} />);
    const box = screen.getByTestId('long-source');
    const shown = () => [...box.querySelectorAll('[data-line]')].map((row) => Number(row.getAttribute('data-line')));
    expect(shown()[0]).toBe(1);
    expect(shown().length).toBeLessThan(80);
    expect(box.querySelector('[data-line="1"]')?.textContent).toBe('1value_1 = 1  # line 1');

    box.scrollTop = 19.5 * 3000;
    fireEvent.scroll(box);
    expect(shown()).toContain(3001);
    expect(shown()).not.toContain(1);
    const row = box.querySelector('[data-line="3001"]')!;
    expect(row.textContent).toBe('3001value_3001 = 3001  # line 3001');
    // The comment is coloured as one, the number as a number.
    const colourOf = (text: string) => ([...row.querySelectorAll('span')].find((span) => span.textContent === text) as HTMLElement).style.color;
    expect(colourOf('# line 3001')).toBe('rgb(106, 153, 85)');
    expect(colourOf('3001')).toBe('rgb(92, 99, 112)'); // the line number
  });
});
