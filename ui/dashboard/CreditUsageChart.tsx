// Loaded on demand: the chart library stays out of the pages that never show it.
import { CartesianGrid, Line, LineChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { UsageTooltip } from './UsageTooltip';
import { formatUsage } from './usageFormat';
import type { UsagePoint } from './usagePoints';

const MIN_CHART_HEIGHT = 300;

interface CreditUsageChartProps {
  points: UsagePoint[];
  /** A fixed size instead of filling the box (the box cannot be measured outside a browser). */
  fixedSize?: { width: number; height: number };
}

const SCALE_TICK = { fill: '#888888', fontSize: 10, fontFamily: 'JetBrains Mono, monospace' };

export default function CreditUsageChart({ points, fixedSize }: CreditUsageChartProps) {
  const chart = (
    <LineChart
      data={points}
      margin={{ top: 5, right: 0, bottom: 0, left: 0 }}
      width={fixedSize?.width}
      height={fixedSize?.height}
    >
      <CartesianGrid vertical={false} strokeDasharray="3 3" stroke="rgba(255,255,255,0.05)" />
      <XAxis dataKey="name" axisLine={false} tickLine={false} tick={SCALE_TICK} dy={10} />
      <YAxis axisLine={false} tickLine={false} tick={SCALE_TICK} tickFormatter={(value: number) => formatUsage(value)} />
      <Tooltip content={UsageTooltip} cursor={{ stroke: '#525252', strokeWidth: 1 }} />
      <Line
        type="monotone"
        dataKey="usage"
        stroke="#ffffff"
        strokeWidth={1.5}
        dot={{ r: 3, fill: '#050505', stroke: '#ffffff', strokeWidth: 1.5 }}
        activeDot={{ r: 5, fill: '#ffffff', stroke: '#ffffff' }}
        isAnimationActive={false}
      />
    </LineChart>
  );
  if (fixedSize) return chart;
  return (
    <ResponsiveContainer width="100%" height="100%" minHeight={MIN_CHART_HEIGHT}>
      {chart}
    </ResponsiveContainer>
  );
}
