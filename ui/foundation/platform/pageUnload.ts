// WebKit fails the requests still in flight when the page is left (a reload, or a full
// page load of another route) with "Load failed". Those failures are not the user's
// problem: views check this flag before reporting one.
let unloading = false;

if (typeof window !== 'undefined') {
  window.addEventListener('beforeunload', () => {
    unloading = true;
  });
  window.addEventListener('pagehide', () => {
    unloading = true;
  });
  // A page restored from the back-forward cache is live again.
  window.addEventListener('pageshow', () => {
    unloading = false;
  });
}

export function isPageUnloading(): boolean {
  return unloading;
}
