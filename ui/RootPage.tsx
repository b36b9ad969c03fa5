import { lazy, useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { checkSession } from './foundation/session';

const DashboardFrame = lazy(() => import('./dashboard/DashboardFrame'));

/**
 * The root page: the session guard runs once, before anything is drawn, so a signed-out
 * visitor never starts the dashboard's load; the dashboard gets the stored identity.
 */
export function RootPage() {
  const navigate = useNavigate();
  const [outcome] = useState(checkSession);

  useEffect(() => {
    if (outcome.kind === 'to-login') navigate('/login', { replace: true });
  }, [outcome, navigate]);

  if (outcome.kind === 'to-login') return null;
  const { username, email, accountID } = outcome.identity;
  return <DashboardFrame username={username} email={email} accountID={accountID} />;
}
