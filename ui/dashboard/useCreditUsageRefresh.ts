import { useCallback, useEffect, useState } from 'react';
import { serviceUrl } from '../foundation/platform/settings';
import { currentWeekPoints, type CreditUsageAnswer, type UsagePoint } from './usagePoints';

/** The body as JSON, or undefined when it is not JSON. */
async function jsonOrUndefined(response: Response): Promise<unknown> {
  try {
    return (await response.json()) as unknown;
  } catch {
    return undefined;
  }
}

/**
 * The home view's own copy of the week's credit usage: it starts from the frame's points,
 * is fetched once when the view is created and again on every refresh.
 */
export function useCreditUsageRefresh(accountID: string, initialPoints: UsagePoint[]) {
  const [usagePoints, setUsagePoints] = useState(initialPoints);
  const [refreshing, setRefreshing] = useState(false);

  const refresh = useCallback(async () => {
    setRefreshing(true);
    try {
      const response = await fetch(serviceUrl('/api/get_credit_usage_history'), {
        method: 'GET',
        headers: { fw: 'yes', 'account-id': accountID },
      });
      if (response.ok) {
        setUsagePoints(currentWeekPoints((await response.json()) as CreditUsageAnswer));
      } else {
        // The service explains a refusal in its JSON answer; anything else is not shown.
        const answer = await jsonOrUndefined(response);
        if (answer !== undefined) window.alert(JSON.stringify(answer));
      }
    } catch (error) {
      console.error('Error refreshing credit usage:', error);
    } finally {
      setRefreshing(false);
    }
  }, [accountID]);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  return { usagePoints, refreshing, refresh };
}
