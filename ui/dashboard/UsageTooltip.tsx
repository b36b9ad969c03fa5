import { formatUsage } from './usageFormat';

interface UsageTooltipProps {
  active?: boolean;
  label?: string | number;
  payload?: ReadonlyArray<{ value?: unknown }>;
}

/** The chart's pointer tooltip: the point's name and its usage. */
export function UsageTooltip({ active, label, payload }: UsageTooltipProps) {
  if (!active || !payload || payload.length === 0) return null;
  return (
    <div className="border border-white/10 bg-[#0F0F0F] px-3 py-2 font-mono text-xs text-white">
      <p className="mb-1">{label}</p>
      <p>
        usage : {formatUsage(payload[0]?.value)}
      </p>
    </div>
  );
}
