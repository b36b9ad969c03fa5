import { describe, expect, it } from 'vitest';
import type { DeveloperApp, FrontendRecord } from './appRecords';
import { actionStatus, filterApps, frontendChip, frontendSwitch, isReleased, reviewBadge } from './reviewRules';

const frontendOf = (change: Partial<FrontendRecord> = {}): FrontendRecord => ({
  app_name: 'demo',
  authorized: 'AUTHORIZED',
  frontend_status: 'LIVE',
  build_id: 'build-1',
  frontend_path: 'demo',
  ...change,
});

const appOf = (change: Partial<DeveloperApp> = {}): DeveloperApp => ({
  app_id: 'id',
  app_name: 'demo',
  author: 'me',
  desc: '',
  authorized: 'AUTHORIZED',
  app_status: 'LIVE',
  actions: [],
  source_code: '',
  frontend: null,
  ...change,
});

describe('released rule', () => {
  it.each([
    ['live authorized backend without frontend', appOf(), true],
    ['backend state TRUE', appOf({ authorized: 'TRUE' }), false],
    ['backend state in lower case', appOf({ authorized: 'authorized' }), false],
    ['backend not live', appOf({ app_status: 'live' }), false],
    ['live authorized frontend', appOf({ frontend: frontendOf() }), true],
    ['frontend offline', appOf({ frontend: frontendOf({ frontend_status: 'NOT_LIVE' }) }), false],
    ['frontend pending', appOf({ frontend: frontendOf({ authorized: 'PENDING' }) }), false],
    ['frontend ACTIVE', appOf({ frontend: frontendOf({ authorized: 'ACTIVE' }) }), false],
  ])('%s → %s', (_name, app, released) => {
    expect(isReleased(app)).toBe(released);
  });

  it('splits the list between the two filters, each in list order', () => {
    const apps = [appOf({ app_id: '1' }), appOf({ app_id: '2', authorized: 'TRUE' }), appOf({ app_id: '3' }), appOf({ app_id: '4', app_status: '' })];
    expect(filterApps(apps, 'all').map((app) => app.app_id)).toEqual(['1', '3']);
    expect(filterApps(apps, 'unreleased').map((app) => app.app_id)).toEqual(['2', '4']);
  });
});

describe('status badge', () => {
  it.each([
    ['AUTHORIZED', 'Backend', 'authorized', 'Backend Authorized'],
    ['true', 'Frontend', 'authorized', 'Frontend Authorized'],
    ['Active', 'Backend', 'authorized', 'Backend Authorized'],
    ['denied', 'Backend', 'denied', 'Backend Denied'],
    ['FALSE', 'Frontend', 'denied', 'Frontend Denied'],
    ['in_review', 'Backend', 'other', 'in_review'],
    ['PENDING', 'Frontend', 'other', 'PENDING'],
    ['', 'Backend', 'other', 'Pending'],
    [undefined, 'Backend', 'other', 'Pending'],
  ] as const)('%j for the %s → %s %j', (state, side, tone, label) => {
    expect(reviewBadge(state, side)).toEqual({ tone, label });
  });
});

describe('frontend state chip', () => {
  it.each([
    ['offline wins over a denial', { frontend_status: 'NOT_LIVE', authorized: 'DENIED' }, 'offline'],
    ['deleted wins over a denial', { frontend_status: 'DELETED', authorized: 'FALSE' }, 'deleted'],
    ['denied wins over staging', { authorized: 'DENIED', build_id: 'STAGING:7' }, 'denied'],
    ['staging build', { build_id: 'x-STAGING:7' }, 'staging'],
    ['pending review', { authorized: 'PENDING' }, 'staging'],
    ['denied only in exact capitals', { authorized: 'denied' }, 'live'],
    ['live', {}, 'live'],
  ] as const)('%s', (_name, change, chip) => {
    expect(frontendChip(frontendOf(change))).toBe(chip);
  });

  it.each([
    [{}, 'takeOffline'],
    [{ frontend_status: 'NOT_LIVE' }, 'takeLive'],
    [{ frontend_status: 'DELETED' }, null],
    [{ authorized: 'TRUE' }, null],
    [{ authorized: 'authorized', frontend_status: 'NOT_LIVE' }, null],
  ] as const)('switch of %j → %s', (change, offer) => {
    expect(frontendSwitch(frontendOf(change))).toBe(offer);
  });
});

describe('action status line', () => {
  it.each([
    ['PENDING', 'pendingApproval'],
    ['pending', 'other'],
    ['TRUE', 'approved'],
    ['DENIED', 'denied'],
    ['in_review', 'other'],
  ] as const)('%s → %s', (authorized, status) => {
    expect(actionStatus(appOf({ authorized }))).toBe(status);
  });
});
