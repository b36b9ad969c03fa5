// Helpers shared by the dashboard's component tests: a fake service for the start-up
// load and a render of the frame inside the app state and a router.
import { render } from '@testing-library/react';
import { http, HttpResponse, type HttpResponseResolver } from 'msw';
import { MemoryRouter, Route, Routes } from 'react-router';
import { AppStateProvider } from '../foundation/session';
import { server, SERVICE } from './server';
import DashboardFrame, { type DashboardFrameProps } from '../dashboard/DashboardFrame';
import type { UsagePoint } from '../dashboard/usagePoints';

export const ACCOUNT = { accountID: 'acc-1', username: 'Ada', email: 'ada@example.com' };

export const WEEK_POINTS: UsagePoint[] = [
  { name: 'Mon', usage: 1.5 },
  { name: 'Tue', usage: 2.25 },
];

export const PFP_BASE64 = 'iVBORw0KGgo=';

export function creditUsageAnswer(points: UsagePoint[] = WEEK_POINTS) {
  return { CurrentWeek: 'w2', CreditUsageHistory: { w1: [{ name: 'Old', usage: 9 }], w2: points } };
}

type Resolver = HttpResponseResolver;

/** Answers for the three start-up requests; each can be replaced by a test. */
export function useStartupService(overrides: { user?: Resolver; pfp?: Resolver; usage?: Resolver } = {}) {
  server.use(
    http.get(
      `${SERVICE}/api/user`,
      overrides.user ?? (() => HttpResponse.json({ UserInfo: { Username: 'Ada Service', Email: 'ada@service.test' } })),
    ),
    http.get(`${SERVICE}/api/get_user_pfp`, overrides.pfp ?? (() => HttpResponse.json({ PFP: PFP_BASE64 }))),
    http.get(`${SERVICE}/api/get_credit_usage_history`, overrides.usage ?? (() => HttpResponse.json(creditUsageAnswer()))),
  );
}

export function seedSession(account = ACCOUNT) {
  localStorage.setItem('logged_in', 'true');
  localStorage.setItem('account_id', account.accountID);
  localStorage.setItem('username', account.username);
  localStorage.setItem('email', account.email);
}

export function renderDashboard(props: DashboardFrameProps = ACCOUNT) {
  return render(
    <AppStateProvider>
      <MemoryRouter initialEntries={['/']}>
        <Routes>
          <Route path="/" element={<DashboardFrame {...props} />} />
          <Route path="/login" element={<p>Login screen</p>} />
        </Routes>
      </MemoryRouter>
    </AppStateProvider>,
  );
}

export { cookieJar } from './cookieJar';
