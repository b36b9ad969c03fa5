// Helpers for the sign-in screen tests: the screen inside a router, a recorder of the
// requests the fake service receives, and a stand-in for the desktop host.
import { render } from '@testing-library/react';
import { http, HttpResponse, type JsonBodyType } from 'msw';
import type { ReactElement } from 'react';
import { onTestFinished } from 'vitest';
import { MemoryRouter, Route, Routes, useLocation, useNavigationType } from 'react-router';
import type { HostEvent } from '../foundation/platform/host';
import { server, SERVICE } from './server';

function RootProbe() {
  const location = useLocation();
  return <p>{`root page reached by ${useNavigationType()} at ${location.pathname}`}</p>;
}

export function renderScreen(path: '/login' | '/signup', screen: ReactElement) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route path={path} element={screen} />
        <Route path="/" element={<RootProbe />} />
      </Routes>
    </MemoryRouter>,
  );
}

export interface RecordedRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: string;
}

type Answer = () => Response;

/** Answers each listed "METHOD /path" and records every request the service receives. */
export function fakeService(answers: Record<string, Answer>): RecordedRequest[] {
  const recorded: RecordedRequest[] = [];
  server.use(
    http.all(`${SERVICE}/*`, async ({ request }) => {
      const path = new URL(request.url).pathname;
      recorded.push({
        method: request.method,
        path,
        headers: Object.fromEntries(request.headers),
        body: await request.text(),
      });
      const answer = answers[`${request.method} ${path}`];
      return answer ? answer() : new HttpResponse('unexpected request', { status: 599 });
    }),
  );
  return recorded;
}

export const json = (body: JsonBodyType, status = 200) => () => HttpResponse.json(body, { status });
export const status = (code: number) => () => new HttpResponse(null, { status: code });
export const networkError = () => () => HttpResponse.error();

/** The desktop host as the screens see it: records commands and keeps the event handlers. */
export function stubHost() {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const handlers: ((event: HostEvent<unknown>) => void)[] = [];
  const failures = new Map<string, string>();
  onTestFinished(() => {
    delete window.__ZANDEL_HOST__;
  });
  window.__ZANDEL_HOST__ = {
    invoke: async (cmd, args) => {
      calls.push({ cmd, args });
      const failure = failures.get(cmd);
      if (failure !== undefined) throw new Error(failure);
      return cmd === 'plugin:oauth|start' ? 3000 : null;
    },
    listen: async (_event, handler) => {
      handlers.push(handler);
      return handlers.length;
    },
  };
  return {
    calls,
    handlers,
    failCommand: (cmd: string, error: string) => failures.set(cmd, error),
    /** The state sent in the last authorization address opened in the browser. */
    lastState: () => {
      const opened = calls.filter((call) => call.cmd === 'plugin:shell|open').at(-1);
      return new URL(String(opened?.args.path)).searchParams.get('state');
    },
    emitRedirect: (url: string) => {
      for (const handler of handlers) handler({ event: 'oauth://url', payload: url });
    },
  };
}
