/** Leaves the single-page app for a full load of `path`, dropping everything held in memory. */
export function loadPageAfresh(path: string): void {
  window.location.assign(path);
}
