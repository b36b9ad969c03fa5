// The developer's app list: both list requests together, the list built once both have
// answered. A failed load keeps the list as it was.
import { useCallback, useEffect, useState } from 'react';
import { logFailure } from '../foundation/notify';
import { appsFrom, frontendsFrom, type DeveloperApp, type FrontendRecord } from './appRecords';
import { withoutKey } from './developerKey';
import { fetchBackends, fetchFrontends } from './developerRequests';

/** The new list after both answers, or null when the current list stays. */
export async function loadAppList(developerKey: string): Promise<DeveloperApp[] | null> {
  const [backends, frontends] = await Promise.all([fetchBackends(developerKey), fetchFrontends(developerKey)]);
  if (backends.kind === 'failed' || frontends.kind === 'failed') {
    const failed = backends.kind === 'failed' ? backends : frontends;
    if (failed.kind === 'failed') logFailure('Error fetching apps:', withoutKey(failed.error, developerKey));
    return null;
  }
  if (backends.kind === 'refused') {
    logFailure('Failed to fetch developer backends');
    return null;
  }
  let frontendList: FrontendRecord[] = [];
  if (frontends.kind === 'success') frontendList = frontendsFrom(frontends.body);
  else console.warn('Failed to fetch frontends');
  return appsFrom(backends.body, frontendList);
}

export interface AppList {
  apps: DeveloperApp[];
  loading: boolean;
  refresh: () => void;
  /** Changes one app of the list, found by its `app_id`. */
  updateApp: (appID: string, change: (app: DeveloperApp) => DeveloperApp) => void;
}

/** Loads the list when the console opens with a key, and again on every refresh. */
export function useAppList(developerKey: string): AppList {
  const [apps, setApps] = useState<DeveloperApp[]>([]);
  const [loading, setLoading] = useState(false);

  const refresh = useCallback(() => {
    if (developerKey === '') return;
    setLoading(true);
    void loadAppList(developerKey).then((list) => {
      if (list !== null) setApps(list);
      setLoading(false);
    });
  }, [developerKey]);

  useEffect(refresh, [refresh]);

  const updateApp = useCallback((appID: string, change: (app: DeveloperApp) => DeveloperApp) => {
    setApps((current) => current.map((app) => (app.app_id === appID ? change(app) : app)));
  }, []);

  return { apps, loading, refresh, updateApp };
}
