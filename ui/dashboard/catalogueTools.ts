import { settings } from '../foundation/platform/settings';
import type { RecentEntry } from '../foundation/session';
import type { ToolTab } from './tabs';

export interface CatalogueTool {
  id: ToolTab;
  label: string;
  description: string;
  icon: string;
}

/** The home view's cards, in the order they are shown. */
export const TOOLS_CATALOGUE: readonly CatalogueTool[] = [
  { id: 'Ilvo', label: 'Ilvo', description: 'AI Assistant & Memory', icon: settings.pictures.ilvoLogo },
  { id: 'Notara', label: 'Notara', description: 'High-Speed Analysis', icon: settings.pictures.notaraLogo },
  { id: 'Rephra', label: 'Rephra', description: 'Content Reconstruction', icon: settings.pictures.rephraLogo },
  { id: 'Lintra', label: 'Lintra', description: 'Style & Grammar', icon: settings.pictures.lintraLogo },
  { id: 'Vizora', label: 'Vizora', description: 'Visual Intelligence', icon: settings.pictures.vizoraLogo },
  { id: 'ZandelApps', label: 'Zandel Apps', description: 'Extensions & Add-ons', icon: settings.pictures.productLogo },
];

/** The recents entry that opening a tool from its card leaves behind. */
export function recentForOpenedTool(tool: CatalogueTool): RecentEntry {
  return { name: tool.id, description: 'Opened ' + tool.label, icon: tool.icon };
}
