import { useEffect, useState } from 'react';
import { errorText, logFailure, showMessage } from '../foundation/notify';
import { isPageUnloading } from '../foundation/platform';
import { fetchCurrentWeekUsage, fetchProfilePicture, fetchUserRecord } from './startupRequests';
import { INITIAL_USAGE_POINTS, type UsagePoint } from './usagePoints';

/** How long the skeleton stays after the load has settled, so the views do not flicker in. */
export const LOADING_GRACE_MS = 500;

export interface StartupLoad {
  loading: boolean;
  loadFailed: boolean;
  profilePicture: string;
  usagePoints: UsagePoint[];
}

/** Shows the user record's name and email and keeps them in the cookies (the session's showUserRecord). */
type UserRecordHandler = (record: { username: string; email: string }) => void;

/**
 * Loads the user record, the profile picture and the week's credit usage at once,
 * whenever the account identifier changes. Each answer is stored as it arrives, also
 * after another request has failed; only the first failure is reported.
 */
export function useStartupLoad(accountID: string, showUserRecord: UserRecordHandler): StartupLoad {
  const [loading, setLoading] = useState(true);
  const [loadFailed, setLoadFailed] = useState(false);
  const [profilePicture, setProfilePicture] = useState('');
  const [usagePoints, setUsagePoints] = useState<UsagePoint[]>(INITIAL_USAGE_POINTS);

  useEffect(() => {
    // Without an account there is nothing to load; the skeleton stays.
    if (accountID === '') return;

    // A load that was replaced or whose frame is gone stores nothing more.
    let current = true;
    let graceTimer: ReturnType<typeof setTimeout> | undefined;
    setLoading(true);
    setLoadFailed(false);

    const user = fetchUserRecord(accountID).then((record) => {
      if (current) showUserRecord(record);
    });
    const picture = fetchProfilePicture(accountID).then((dataUrl) => {
      if (current) setProfilePicture(dataUrl);
    });
    const usage = fetchCurrentWeekUsage(accountID).then((points) => {
      if (current) setUsagePoints(points);
    });

    Promise.all([user, picture, usage])
      .catch((error: unknown) => {
        if (!current || isPageUnloading()) return;
        showMessage('Error: ' + errorText(error));
        logFailure('Initial load failed:', error);
        setLoadFailed(true);
      })
      .finally(() => {
        if (current) graceTimer = setTimeout(() => setLoading(false), LOADING_GRACE_MS);
      });

    return () => {
      current = false;
      clearTimeout(graceTimer);
    };
  }, [accountID, showUserRecord]);

  return { loading, loadFailed, profilePicture, usagePoints };
}
