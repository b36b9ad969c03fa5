// The tools of the dashboard, one entry each: the tab identifier, the catalogue card (also
// the picture of the recents entry it leaves), the layout, and the view, loaded on first
// entry so a tool's code is fetched only when it is used (the chat excepted). Tab routing, the catalogue and
// the breadcrumb all read this table. A new tool is one folder under ui/ plus one entry here.
import { lazy, type ComponentType } from 'react';
import { ChatTool } from '../chat';
import { settings } from '../foundation/platform';
import type { RecentEntry } from '../foundation/session';
import { HOME_TAB, type ToolTab, type ToolViewProps } from '../foundation/tools/toolTypes';

/**
 * Where a tool's view goes:
 * - 'padded': the frame's centred, scrolling column; the loading skeleton stands in while the account loads;
 * - 'full-height': the whole main area, no padding, shown even while the account loads (the chat);
 * - 'window': in place of the whole frame (header, banner, settings panel and noise overlay).
 */
export type ToolLayout = 'padded' | 'full-height' | 'window';

export interface ToolEntry {
  id: ToolTab;
  /** The catalogue card's title; "Opened <label>" is the recents description. */
  label: string;
  description: string;
  /** The catalogue card's picture, also the icon of the recents entry an opening leaves. */
  icon: string;
  layout: ToolLayout;
  /** Lazy (fetched on first entry) for every tool but the chat, which comes with the frame. */
  view: ComponentType<ToolViewProps>;
}

export const TOOL_REGISTRY: readonly ToolEntry[] = [
  {
    id: 'Ilvo',
    label: 'Ilvo',
    description: 'AI Assistant & Memory',
    icon: settings.pictures.ilvoLogo,
    layout: 'full-height',
    view: ChatTool,
  },
  {
    id: 'Notara',
    label: 'Notara',
    description: 'High-Speed Analysis',
    icon: settings.pictures.notaraLogo,
    layout: 'padded',
    view: lazy(() => import('../documents').then((feature) => ({ default: feature.DocumentsTool }))),
  },
  {
    id: 'Rephra',
    label: 'Rephra',
    description: 'Content Reconstruction',
    icon: settings.pictures.rephraLogo,
    layout: 'padded',
    view: lazy(() => import('../writing').then((feature) => ({ default: feature.RewriteTool }))),
  },
  {
    id: 'Lintra',
    label: 'Lintra',
    description: 'Style & Grammar',
    icon: settings.pictures.lintraLogo,
    layout: 'padded',
    view: lazy(() => import('../writing').then((feature) => ({ default: feature.ProofreadTool }))),
  },
  {
    id: 'Vizora',
    label: 'Vizora',
    description: 'Visual Intelligence',
    icon: settings.pictures.vizoraLogo,
    layout: 'padded',
    view: lazy(() => import('../hub').then((feature) => ({ default: feature.HubTool }))),
  },
  {
    id: 'ZandelApps',
    label: 'Zandel Apps',
    description: 'Extensions & Add-ons',
    icon: settings.pictures.productLogo,
    layout: 'window',
    view: lazy(() => import('../developer').then((feature) => ({ default: feature.DeveloperPlatform }))),
  },
];

/** The entry of a tab identifier, compared exactly; undefined for "Home" and unknown identifiers (both show home). */
export function toolEntry(tab: string): ToolEntry | undefined {
  return TOOL_REGISTRY.find((entry) => entry.id === tab);
}

/** Every tab but home names itself in the header's breadcrumb (on wide windows), unknown ones included. */
export function showsBreadcrumb(activeTab: string): boolean {
  return activeTab !== HOME_TAB;
}

/** The recents entry that opening a tool from its card leaves behind. */
export function recentForOpenedTool(tool: ToolEntry): RecentEntry {
  return { name: tool.id, description: 'Opened ' + tool.label, icon: tool.icon };
}
