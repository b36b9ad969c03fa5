// Credit usage as the service reports it, and the one week the dashboard charts.

export interface UsagePoint {
  name: string;
  usage: number;
}

export interface CreditUsageAnswer {
  CurrentWeek?: string;
  CreditUsageHistory?: Record<string, UsagePoint[]>;
}

/** What the chart shows before anything has arrived. */
export const INITIAL_USAGE_POINTS: UsagePoint[] = [{ name: '', usage: 0 }];

/** The current week's points in their order; an unknown or missing week gives none. */
export function currentWeekPoints(answer: CreditUsageAnswer): UsagePoint[] {
  const week = answer.CurrentWeek;
  const history = answer.CreditUsageHistory;
  if (week === undefined || !history || !Object.hasOwn(history, week)) return [];
  const points = history[week];
  return Array.isArray(points) ? points : [];
}

