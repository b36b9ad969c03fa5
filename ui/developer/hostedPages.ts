// Addresses of the developers' hosted app pages, under the app hosting base URL.
import { settings } from '../foundation/platform';

function hostingBase(): string {
  return settings.appHostingBaseUrl.replace(/\/+$/, '');
}

/**
 * The public page of an app: the hosting base, "/", the name, "/current". The name comes
 * from the service, so it is encoded as one path segment: it cannot leave the app's folder.
 */
export function publicPageAddress(appName: string): string {
  return `${hostingBase()}/${encodeURIComponent(appName)}/current`;
}

/** Replaces the application's pages with an app's public page, in this same window. */
export function openPublicPage(appName: string): void {
  window.location.assign(publicPageAddress(appName));
}
