import { lazy, useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { checkSession, type SessionIdentity } from './foundation/session';

const DashboardFrame = lazy(() => import('./dashboard/DashboardFrame'));

/** The root page: the session guard runs once, then the dashboard gets the stored identity. */
export function RootPage() {
  const navigate = useNavigate();
  const [identity, setIdentity] = useState<SessionIdentity | null>(null);

  useEffect(() => {
    const outcome = checkSession();
    if (outcome.kind === 'to-login') {
      navigate('/login', { replace: true });
    } else {
      setIdentity(outcome.identity);
    }
    // The guard runs once, when the root page is first shown.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return (
    <DashboardFrame
      username={identity?.username ?? ''}
      email={identity?.email ?? ''}
      accountID={identity?.accountID ?? ''}
    />
  );
}
