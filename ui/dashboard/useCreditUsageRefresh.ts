import { useCallback, useEffect, useState } from 'react';
import { logFailure, showMessage } from '../foundation/notify';
import { requestCreditUsage } from './startupRequests';
import { currentWeekPoints, type UsagePoint } from './usagePoints';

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
    const outcome = await requestCreditUsage(accountID);
    if (outcome.kind === 'success') {
      setUsagePoints(currentWeekPoints(outcome.body));
    } else if (outcome.kind === 'refused') {
      // The service explains a refusal in its JSON answer; anything else is not shown.
      const answer = await jsonOrUndefined(outcome.response);
      if (answer !== undefined) showMessage(JSON.stringify(answer));
    } else {
      logFailure('Error refreshing credit usage:', outcome.error);
    }
    setRefreshing(false);
  }, [accountID]);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  return { usagePoints, refreshing, refresh };
}
