// Helpers for the platform's component tests: a recording fake of the apps platform's
// requests (msw) and a render of the platform as the dashboard hands it over.
import { render } from '@testing-library/react';
import { http, HttpResponse, type JsonBodyType } from 'msw';
import { vi } from 'vitest';
import { server, SERVICE } from '../../test/server';
import { DeveloperPlatform } from '../DeveloperPlatform';

export interface SeenRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: string;
}

export type Answer = { status?: number; json?: JsonBodyType } | 'network-error' | Promise<{ status?: number; json?: JsonBodyType }>;

const ROUTES = [
  ['post', '/api/zandel_apps/register_developer'],
  ['post', '/api/zandel_apps/developer_api_exists'],
  ['get', '/api/zandel_apps/get_developers_backends'],
  ['get', '/api/zandel_apps/get_developers_frontends'],
  ['post', '/api/zandel_apps/set_frontend_to_live'],
  ['post', '/api/zandel_apps/set_frontend_to_not_live'],
  ['post', '/api/zandel_apps/reason_for_backend_denial'],
  ['post', '/api/zandel_apps/reason_for_frontend_denial'],
  ['post', '/api/zandel_apps/get_communications'],
  ['post', '/api/zandel_apps/send_reviewer_message'],
  ['get', '/api/zandel_apps/live_apps'],
] as const;

export type PlatformPath = (typeof ROUTES)[number][1];

/** Records every request of the platform and answers from `answers` (default: 200 with {}). */
export function fakePlatformService(answers: Partial<Record<PlatformPath, (request: SeenRequest) => Answer>> = {}) {
  const seen: SeenRequest[] = [];
  server.use(
    ...ROUTES.map(([method, path]) =>
      http[method](`${SERVICE}${path}`, async ({ request }) => {
        const record: SeenRequest = {
          method: request.method,
          path,
          headers: Object.fromEntries(request.headers.entries()),
          body: await request.text(),
        };
        seen.push(record);
        const answer: Answer = await (answers[path]?.(record) ?? { json: {} });
        if (answer === 'network-error') return HttpResponse.error();
        return HttpResponse.json(answer.json ?? {}, { status: answer.status ?? 200 });
      }),
    ),
  );
  return {
    seen,
    to: (path: PlatformPath) => seen.filter((request) => request.path === path),
  };
}

export function renderPlatform(accountID = 'acc-1') {
  const onBack = vi.fn();
  const setActiveTab = vi.fn();
  const view = render(<DeveloperPlatform accountID={accountID} onBack={onBack} setActiveTab={setActiveTab} />);
  return { ...view, onBack, setActiveTab };
}

export function becomeDeveloper(key: string) {
  document.cookie = 'is_developer=true; path=/';
  document.cookie = `developer_api=${key}; path=/`;
}

/** A promise with its resolver, for answers a test releases later. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

export const KEY = '0f8e1c2a-3b4d-4e5f-8a6b-7c8d9e0f1a2b';

export const APP = {
  app_id: 'app-1',
  app_name: 'weather',
  author: 'ada',
  desc: 'Weather lookups',
  authorized: 'AUTHORIZED',
  app_status: 'LIVE',
  actions: [{ actionId: 'a1', entrypoint: 'get_weather', createdAt: '2025-03-07T10:15:00Z', required_payload: [{ name: 'city', type: 'string' }] }],
  source_code: 'def get_weather(city):\n    return "sunny"\n',
};

export const FRONTEND = { app_name: 'weather', authorized: 'AUTHORIZED', frontend_status: 'LIVE', build_id: 'build-1', frontend_path: 'weather' };
