// The tools of the dashboard, one entry each: the catalogue card, the recents entry, the
// layout, and the view, loaded on first entry so a tool's code is fetched only when used.
// A new tool is one folder under ui/ plus one entry here.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import { settings } from '../foundation/platform/settings';
import type { ToolTab, ToolViewProps } from '../foundation/tools/toolTypes';

export interface ToolEntry {
  id: ToolTab;
  /** The catalogue card's title; "Opened <label>" is the recents description. */
  label: string;
  description: string;
  /** The catalogue card's picture, also the recents entry's icon. */
  icon: string;
  /** 'frame': inside the dashboard frame; 'window': replaces the whole frame. */
  layout: 'frame' | 'window';
  /** The view; null for the chat, which the frame draws from its own chat state. */
  view: LazyExoticComponent<ComponentType<ToolViewProps>> | null;
}

export const TOOL_REGISTRY: readonly ToolEntry[] = [
  { id: 'Ilvo', label: 'Ilvo', description: 'AI Assistant & Memory', icon: settings.pictures.ilvoLogo, layout: 'frame', view: null },
  {
    id: 'Notara',
    label: 'Notara',
    description: 'High-Speed Analysis',
    icon: settings.pictures.notaraLogo,
    layout: 'frame',
    view: lazy(() => import('../documents').then((feature) => ({ default: feature.DocumentsTool }))),
  },
  {
    id: 'Rephra',
    label: 'Rephra',
    description: 'Content Reconstruction',
    icon: settings.pictures.rephraLogo,
    layout: 'frame',
    view: lazy(() => import('../writing').then((feature) => ({ default: feature.RewriteTool }))),
  },
  {
    id: 'Lintra',
    label: 'Lintra',
    description: 'Style & Grammar',
    icon: settings.pictures.lintraLogo,
    layout: 'frame',
    view: lazy(() => import('../writing').then((feature) => ({ default: feature.ProofreadTool }))),
  },
  {
    id: 'Vizora',
    label: 'Vizora',
    description: 'Visual Intelligence',
    icon: settings.pictures.vizoraLogo,
    layout: 'frame',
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

/** The registry entry of a tab identifier; undefined for "Home" and unknown identifiers. */
export function toolEntry(tab: string): ToolEntry | undefined {
  return TOOL_REGISTRY.find((entry) => entry.id === tab);
}
