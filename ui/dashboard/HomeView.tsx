import { useAppState, type RecentEntry } from '../foundation/session';
import { CreditUsageCard } from './CreditUsageCard';
import { RecentsList } from './RecentsList';
import { ToolsCatalogue } from './ToolsCatalogue';
import { recentForOpenedTool, type ToolEntry } from './toolRegistry';
import { useCreditUsageRefresh } from './useCreditUsageRefresh';
import type { UsagePoint } from './usagePoints';

export interface HomeViewProps {
  accountID: string;
  /** The frame's usage points; the view starts from them and then fetches its own. */
  data: UsagePoint[];
  setActiveTab: (tab: string) => void;
  /** Stores a followed recents entry as the frame's last clicked recent (Notara opens its document). */
  setRecentClicked: (entry: RecentEntry) => void;
  /** The name the page started with (changes made in the settings panel do not show here). */
  username: string;
  addRecent: (entry: RecentEntry) => void;
}

export function HomeView({ accountID, data, setActiveTab, setRecentClicked, username, addRecent }: HomeViewProps) {
  const { recents, clearRecents } = useAppState();
  const { usagePoints, refreshing, refresh } = useCreditUsageRefresh(accountID, data);

  function openTool(tool: ToolEntry) {
    addRecent(recentForOpenedTool(tool));
    setActiveTab(tool.id);
  }

  function openRecent(entry: RecentEntry) {
    setActiveTab(entry.name);
    setRecentClicked(entry);
  }

  return (
    <div className="flex flex-col gap-8 pb-20">
      <div className="flex flex-col gap-2">
        <h1 className="font-display text-4xl font-bold tracking-tight text-white md:text-5xl">Welcome back, {username}</h1>
        <p className="font-mono text-xs text-[#888]">Lets do some amazing things!</p>
      </div>
      <ToolsCatalogue onOpenTool={openTool} />
      <CreditUsageCard points={usagePoints} refreshing={refreshing} onRefresh={() => void refresh()} />
      <RecentsList recents={recents} onOpenRecent={openRecent} onClearRecents={clearRecents} />
    </div>
  );
}
