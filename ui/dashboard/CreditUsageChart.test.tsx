import { render, screen } from '@testing-library/react';
import CreditUsageChart from './CreditUsageChart';
import { UsageTooltip } from './UsageTooltip';

describe('credit usage chart', () => {
  it('names the points on the horizontal scale and writes two decimals on the vertical one', async () => {
    const { container } = render(
      <CreditUsageChart
        points={[
          { name: 'Mon', usage: 1 },
          { name: 'Tue', usage: 3 },
        ]}
        fixedSize={{ width: 600, height: 300 }}
      />,
    );
    expect(await screen.findByText('Mon')).toBeInTheDocument();
    expect(screen.getByText('Tue')).toBeInTheDocument();
    const verticalTicks = Array.from(container.querySelectorAll('.recharts-yAxis-tick-labels .recharts-cartesian-axis-tick-value'));
    expect(verticalTicks.length).toBeGreaterThan(1);
    for (const tick of verticalTicks) expect(tick.textContent).toMatch(/^\d+\.\d\d$/);
    // One white monotone series with its dots.
    expect(container.querySelectorAll('.recharts-line-curve')).toHaveLength(1);
    expect(container.querySelector('.recharts-line-curve')).toHaveAttribute('stroke', '#ffffff');
    expect(container.querySelectorAll('.recharts-line-dot')).toHaveLength(2);
  });

  it.each([
    [{ active: true, label: 'Wed', payload: [{ value: 2.5 }] }, ['Wed', 'usage : 2.50']],
    [{ active: true, label: 'Thu', payload: [{ value: undefined }] }, ['Thu', 'usage :']],
  ])('tooltip %j reads %j', (props, lines) => {
    const { container } = render(<UsageTooltip {...props} />);
    expect(Array.from(container.querySelectorAll('p'), (line) => line.textContent?.trim())).toEqual(lines);
  });

  it('shows no tooltip when the pointer is away', () => {
    const { container } = render(<UsageTooltip active={false} label="Wed" payload={[{ value: 1 }]} />);
    expect(container).toBeEmptyDOMElement();
  });
});
