import { lazy, Suspense } from 'react';
import { Route, Routes } from 'react-router';
import { RootPage } from './RootPage';
import { NotFoundPage } from './NotFoundPage';

// The sign-in screens load first; the dashboard's code is fetched only once it is needed.
const LoginPage = lazy(() => import('./signin/LoginPage'));
const SignupPage = lazy(() => import('./signin/SignupPage'));
const DashboardFrame = lazy(() => import('./dashboard/DashboardFrame'));

export function AppRoutes() {
  return (
    <Suspense fallback={null}>
      <Routes>
        <Route path="/" element={<RootPage />} />
        <Route path="/login" element={<LoginPage />} />
        <Route path="/signup" element={<SignupPage />} />
        <Route path="/home" element={<DashboardFrame />} />
        <Route path="/404" element={<NotFoundPage />} />
        <Route path="/_not-found" element={<NotFoundPage />} />
        {/* Unknown paths are served by the root page, which sends signed-out visitors to /login. */}
        <Route path="*" element={<RootPage />} />
      </Routes>
    </Suspense>
  );
}
