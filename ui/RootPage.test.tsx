import { render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation, useNavigationType } from 'react-router';
import { Suspense } from 'react';
import { RootPage } from './RootPage';
import { writeSession } from './foundation/session';
import type { DashboardFrameProps } from './dashboard/DashboardFrame';

// The real frame starts loading from the service; the guard only has to hand it the identity.
const frameRenders = vi.hoisted(() => [] as DashboardFrameProps[]);
vi.mock('./dashboard/DashboardFrame', () => ({
  default: (props: DashboardFrameProps) => {
    frameRenders.push(props);
    return <p>{`dashboard for ${props.username} ${props.email} ${props.accountID}`}</p>;
  },
}));

function LoginProbe() {
  const location = useLocation();
  const navigationType = useNavigationType();
  return <p>{`login page via ${navigationType} at ${location.pathname}`}</p>;
}

function renderRoot() {
  return render(
    <MemoryRouter initialEntries={['/']}>
      <Suspense fallback={null}>
        <Routes>
          <Route path="/" element={<RootPage />} />
          <Route path="/login" element={<LoginProbe />} />
        </Routes>
      </Suspense>
    </MemoryRouter>,
  );
}

describe('RootPage', () => {
  it('replaces the history entry with /login when the session is incomplete', async () => {
    localStorage.setItem('logged_in', 'true');
    localStorage.setItem('username', 'ada');
    localStorage.setItem('account_id', 'ACC-1');
    renderRoot();
    expect(await screen.findByText('login page via REPLACE at /login')).toBeInTheDocument();
    expect(localStorage.getItem('logged_in')).toBe('false');
  });

  it('never draws the dashboard for a signed-out visitor, even with a stale account identifier', async () => {
    localStorage.setItem('logged_in', 'false');
    localStorage.setItem('account_id', 'STALE');
    frameRenders.length = 0;
    renderRoot();
    expect(await screen.findByText('login page via REPLACE at /login')).toBeInTheDocument();
    expect(frameRenders).toEqual([]);
  });

  it('hands the stored identity to the dashboard for a complete session', async () => {
    writeSession({ username: 'ada', email: 'ada@example.com', accountID: 'ACC-1' });
    renderRoot();
    expect(await screen.findByText('dashboard for ada ada@example.com ACC-1')).toBeInTheDocument();
    expect(screen.queryByText(/login page/)).not.toBeInTheDocument();
  });
});
