// The rules that turn review states into what the console shows: which apps are released,
// the status badges and the frontend's state chip.
import type { DeveloperApp, FrontendRecord } from './appRecords';

export type ListFilter = 'all' | 'unreleased';

/** Released: backend live and authorized and, with a frontend, that one live and authorized too (exact capitals). */
export function isReleased(app: DeveloperApp): boolean {
  const backendReleased = app.app_status === 'LIVE' && app.authorized === 'AUTHORIZED';
  const frontend = app.frontend;
  const frontendReleased = frontend === null || (frontend.frontend_status === 'LIVE' && frontend.authorized === 'AUTHORIZED');
  return backendReleased && frontendReleased;
}

/** "Active" (`all`) shows the released apps, "Pending/Dev" every other, both in list order. */
export function filterApps(apps: DeveloperApp[], filter: ListFilter): DeveloperApp[] {
  return apps.filter((app) => isReleased(app) === (filter === 'all'));
}

/** Whether a review state asks for a denial reason: exactly "DENIED" or "FALSE". */
export function isDeniedExactly(state: string): boolean {
  return state === 'DENIED' || state === 'FALSE';
}

export type BadgeTone = 'authorized' | 'denied' | 'other';

export interface Badge {
  tone: BadgeTone;
  label: string;
}

/** The status badge of a review state, compared without regard to case. */
export function reviewBadge(state: string | null | undefined, side: 'Backend' | 'Frontend'): Badge {
  const upper = (state ?? '').toUpperCase();
  if (upper === 'AUTHORIZED' || upper === 'TRUE' || upper === 'ACTIVE') return { tone: 'authorized', label: `${side} Authorized` };
  if (upper === 'DENIED' || upper === 'FALSE') return { tone: 'denied', label: `${side} Denied` };
  return { tone: 'other', label: state ? state : 'Pending' };
}

export type FrontendChipKind = 'offline' | 'deleted' | 'denied' | 'staging' | 'live';

export const FRONTEND_CHIP_TEXT: Record<FrontendChipKind, string> = {
  offline: 'Not Live (Offline)',
  deleted: 'App Deleted',
  denied: 'Authorization Denied',
  staging: 'Staging Build (Pending Review)',
  live: 'Live',
};

/** The frontend's one state chip: the first rule that applies wins. */
export function frontendChip(frontend: FrontendRecord): FrontendChipKind {
  if (frontend.frontend_status === 'NOT_LIVE') return 'offline';
  if (frontend.frontend_status === 'DELETED') return 'deleted';
  if (isDeniedExactly(frontend.authorized)) return 'denied';
  if (frontend.build_id.includes('STAGING:') || frontend.authorized === 'PENDING') return 'staging';
  return 'live';
}

/** What the live/not-live switch of a frontend offers: only an exactly "AUTHORIZED" one has it. */
export function frontendSwitch(frontend: FrontendRecord): 'takeOffline' | 'takeLive' | null {
  if (frontend.authorized !== 'AUTHORIZED') return null;
  if (frontend.frontend_status === 'LIVE') return 'takeOffline';
  if (frontend.frontend_status === 'NOT_LIVE') return 'takeLive';
  return null;
}

export type ActionStatus = 'pendingApproval' | 'approved' | 'denied' | 'other';

/** The status line above each backend action. */
export function actionStatus(app: DeveloperApp): ActionStatus {
  if (app.authorized === 'PENDING') return 'pendingApproval';
  const tone = reviewBadge(app.authorized, 'Backend').tone;
  return tone === 'authorized' ? 'approved' : tone === 'denied' ? 'denied' : 'other';
}
