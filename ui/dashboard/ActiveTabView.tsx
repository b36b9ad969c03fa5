import type { RecentEntry } from '../foundation/session';
import { HomeView } from './HomeView';
import { ToolPlaceholder } from './ToolPlaceholder';
import { HOME_TAB } from './tabs';
import type { UsagePoint } from './usagePoints';

interface ActiveTabViewProps {
  activeTab: string;
  accountID: string;
  usagePoints: UsagePoint[];
  setActiveTab: (tab: string) => void;
  setRecentClicked: (entry: RecentEntry) => void;
  startingUsername: string;
  addRecent: (entry: RecentEntry) => void;
}

// Tools whose views are still to come; each shows a placeholder with a way back.
const PLACEHOLDER_TOOLS = ['Notara', 'Rephra', 'Lintra', 'Vizora'];

/** The view of the padded main area. An identifier outside the known tabs shows home. */
export function ActiveTabView({
  activeTab,
  accountID,
  usagePoints,
  setActiveTab,
  setRecentClicked,
  startingUsername,
  addRecent,
}: ActiveTabViewProps) {
  if (PLACEHOLDER_TOOLS.includes(activeTab)) {
    return <ToolPlaceholder key={activeTab} toolName={activeTab} onBack={() => setActiveTab(HOME_TAB)} />;
  }
  // Keyed by tab, so entering home (or an unknown tab) always starts a fresh view.
  return (
    <HomeView
      key={activeTab}
      accountID={accountID}
      data={usagePoints}
      setActiveTab={setActiveTab}
      setRecentClicked={setRecentClicked}
      username={startingUsername}
      addRecent={addRecent}
    />
  );
}
