import { render } from '@testing-library/react';
import { SourceViewer } from './SourceViewer';

const source = 'def greet(name):\n    # say hello\n    return f"Hi {name}" + str(42)\n\nclass Box:\n    ok = True';

function colourOf(container: HTMLElement, text: string): string {
  const token = Array.from(container.querySelectorAll<HTMLElement>('code span.token')).find(
    (span) => span.textContent === text,
  );
  return token?.style.color ?? 'missing';
}

describe('SourceViewer', () => {
  it.each([
    ['def', 'rgb(86, 156, 214)'],
    ['greet', 'rgb(220, 220, 170)'],
    ['# say hello', 'rgb(106, 153, 85)'],
    ['str', 'rgb(206, 145, 120)'],
    ['42', 'rgb(181, 206, 168)'],
    ['Box', 'rgb(78, 201, 176)'],
    ['True', 'rgb(86, 156, 214)'],
    ['+', 'rgb(212, 212, 212)'],
  ])('colours the Python token %j as %s', (text, colour) => {
    const { container } = render(<SourceViewer source={source} language="python" />);
    expect(colourOf(container, text)).toBe(colour);
  });

  it('numbers the lines from 1 in a right-aligned cell and keeps long lines unwrapped', () => {
    const { container } = render(<SourceViewer source={source} language="python" />);
    const numbers = container.querySelectorAll<HTMLElement>('.react-syntax-highlighter-line-number');
    expect(Array.from(numbers, (number) => number.textContent)).toEqual(['1', '2', '3', '4', '5', '6']);
    expect(numbers[0].style).toMatchObject({ color: 'rgb(92, 99, 112)', textAlign: 'right', minWidth: '2.5em', paddingRight: '1em' });
    const pre = container.querySelector('pre') as HTMLElement;
    expect(pre.style.maxHeight).toBe('500px');
    expect(pre.querySelector('code')?.style.whiteSpace).toBe('pre');
    expect(pre.style.padding).toBe('1.5rem');
  });
});
