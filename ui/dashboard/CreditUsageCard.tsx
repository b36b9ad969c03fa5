import { lazy, Suspense } from 'react';
import { Card } from '../foundation/ui';
import type { UsagePoint } from './usagePoints';

const CreditUsageChart = lazy(() => import('./CreditUsageChart'));

interface CreditUsageCardProps {
  points: UsagePoint[];
  refreshing: boolean;
  onRefresh: () => void;
}

export function CreditUsageCard({ points, refreshing, onRefresh }: CreditUsageCardProps) {
  return (
    <Card className="flex flex-col gap-6 bg-white/[0.02]">
      <div className="flex items-start justify-between gap-4">
        <div className="flex flex-col gap-1">
          <h2 className="font-display text-xl font-medium text-white">Credit Usage</h2>
          <p className="font-mono text-[10px] tracking-widest text-[#888888] uppercase">Weekly Analysis</p>
        </div>
        <button
          type="button"
          onClick={onRefresh}
          disabled={refreshing}
          className="shrink-0 rounded-md border border-white/10 px-3 py-1.5 font-mono text-[10px] tracking-widest text-[#EAEAEA] uppercase transition-colors hover:bg-white/5 disabled:cursor-not-allowed disabled:opacity-50"
        >
          {refreshing ? 'Calculating...' : 'Refresh Data'}
        </button>
      </div>
      <div data-testid="credit-usage-chart" className="h-[300px] w-full">
        <Suspense fallback={null}>
          <CreditUsageChart points={points} />
        </Suspense>
      </div>
    </Card>
  );
}
