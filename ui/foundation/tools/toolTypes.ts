// What the dashboard frame hands a tool view. A tool is one folder under ui/ whose
// index.ts exports its view; the dashboard's tool registry lists it once.

/** The tab identifiers of the tools. Stored as recents entries' `name`, so they never change. */
export type ToolTab = 'Ilvo' | 'Notara' | 'Rephra' | 'Lintra' | 'Vizora' | 'ZandelApps';

export const HOME_TAB = 'Home';

/** Every tab identifier the frame knows; any other text shows the home view. */
export type TabId = ToolTab | typeof HOME_TAB;

export interface ToolViewProps {
  /** The frame's current account identifier (may be empty while the frame starts). */
  accountID: string;
  /** Makes any tab the active one (a tool's own back controls use it). */
  setActiveTab: (tab: string) => void;
  /** "Back to Dashboard": makes "Home" the active tab. */
  onBack: () => void;
  /** The document of the last clicked recents entry (Notara only). */
  documentToOpen?: string;
}
