// Tab identifiers choose the dashboard's view. They are compared exactly (case matters)
// and are also stored as the `name` of recents entries, so they must never change.

export const TOOL_TABS = ['Ilvo', 'Notara', 'Rephra', 'Lintra', 'Vizora', 'ZandelApps'] as const;

export type ToolTab = (typeof TOOL_TABS)[number];

export const HOME_TAB = 'Home';

/** Every tab but home names itself in the header's breadcrumb (on wide windows). */
export function showsBreadcrumb(activeTab: string): boolean {
  return activeTab !== HOME_TAB;
}
