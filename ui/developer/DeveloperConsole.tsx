import { useState, type Dispatch, type SetStateAction } from 'react';
import { logFailure, showMessage } from '../foundation/notify';
import { Spinner } from '../foundation/ui';
import { AppDetailView } from './AppDetailView';
import { AppListView } from './AppListView';
import type { DeveloperApp } from './appRecords';
import { CredentialsCard } from './CredentialsCard';
import { withoutKey } from './developerKey';
import { setFrontendLive, setFrontendNotLive } from './developerRequests';
import { OfflineDialog } from './OfflineDialog';
import type { ListFilter } from './reviewRules';
import { useAppList } from './useAppList';

interface DeveloperConsoleProps {
  developerKey: string;
  /** Held by the platform, whose back button clears it. */
  selectedApp: DeveloperApp | null;
  onSelectApp: Dispatch<SetStateAction<DeveloperApp | null>>;
}

const SWITCH_REFUSED = 'Server failed to update status.';
const SWITCH_FAILED = 'An error occurred connecting to the server.';

/** The console of a registered developer: the app list, or one app in detail. */
export function DeveloperConsole({ developerKey, selectedApp, onSelectApp }: DeveloperConsoleProps) {
  const { apps, loading, refresh, updateApp } = useAppList(developerKey);
  const [filter, setFilter] = useState<ListFilter>('all');
  const [keyRevealed, setKeyRevealed] = useState(false);
  const [offlineDialogOpen, setOfflineDialogOpen] = useState(false);
  const [takingOffline, setTakingOffline] = useState(false);
  const [takingLive, setTakingLive] = useState(false);

  /** The new frontend state in the selected app and in its list entry. */
  const showFrontendStatus = (app: DeveloperApp, status: string) => {
    const change = (entry: DeveloperApp): DeveloperApp => (entry.frontend ? { ...entry, frontend: { ...entry.frontend, frontend_status: status } } : entry);
    updateApp(app.app_id, change);
    // The answer may come after another app was opened: only the same app changes.
    onSelectApp((current) => (current !== null && current.app_id === app.app_id ? change(current) : current));
  };

  const takeLive = async () => {
    if (selectedApp === null) return;
    setTakingLive(true);
    const outcome = await setFrontendLive(developerKey, selectedApp);
    if (outcome.kind === 'success') showFrontendStatus(selectedApp, 'LIVE');
    else if (outcome.kind === 'refused') showMessage(SWITCH_REFUSED);
    else {
      logFailure('Error setting live:', withoutKey(outcome.error, developerKey));
      showMessage(SWITCH_FAILED);
    }
    setTakingLive(false);
  };

  const takeOffline = async () => {
    if (selectedApp === null) return;
    setTakingOffline(true);
    const outcome = await setFrontendNotLive(developerKey, selectedApp);
    if (outcome.kind === 'success') {
      showFrontendStatus(selectedApp, 'NOT_LIVE');
      setOfflineDialogOpen(false);
    } else if (outcome.kind === 'refused') showMessage(SWITCH_REFUSED);
    else {
      logFailure('Error setting not live:', withoutKey(outcome.error, developerKey));
      showMessage(SWITCH_FAILED);
    }
    setTakingOffline(false);
  };

  if (loading && selectedApp === null) {
    return (
      <div className="flex flex-col items-center justify-center gap-4 py-32 font-mono text-sm text-[#888]">
        <Spinner className="h-8 w-8 text-white" />
        Fetching Backends & Frontends...
      </div>
    );
  }

  return (
    <div className="mx-auto flex w-full max-w-6xl flex-col gap-8 py-8">
      {selectedApp === null ? (
        <>
          <CredentialsCard developerKey={developerKey} revealed={keyRevealed} onToggleRevealed={() => setKeyRevealed((shown) => !shown)} />
          <AppListView apps={apps} loading={loading} filter={filter} onFilter={setFilter} onRefresh={refresh} onSelect={onSelectApp} />
        </>
      ) : (
        <AppDetailView
          key={selectedApp.app_id}
          app={selectedApp}
          developerKey={developerKey}
          takingLive={takingLive}
          onBackToList={() => onSelectApp(null)}
          onTakeLive={() => void takeLive()}
          onAskTakeOffline={() => setOfflineDialogOpen(true)}
        />
      )}
      {offlineDialogOpen && selectedApp !== null && (
        <OfflineDialog busy={takingOffline} onCancel={() => setOfflineDialogOpen(false)} onConfirm={() => void takeOffline()} />
      )}
    </div>
  );
}
