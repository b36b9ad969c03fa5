import { useEffect } from 'react';
import './not-found.css';

/** "404 | This page could not be found.", black on white or white on black in a dark scheme. */
export function NotFoundPage() {
  useEffect(() => {
    document.title = '404: This page could not be found.';
  }, []);
  return (
    <div className="not-found">
      <div>
        <h1 className="not-found-code">404</h1>
        <div className="not-found-text">
          <h2>This page could not be found.</h2>
        </div>
      </div>
    </div>
  );
}
