import { resolve } from 'node:path';

/** Where the built pages are served, like the desktop shell's fixed app origin. */
export const APP_PORT = 47800;
export const APP_ORIGIN = `http://127.0.0.1:${APP_PORT}`;

/** The fake Service API; the pages must be built with this as their service base URL. */
export const SERVICE_PORT = 47810;
export const SERVICE_ORIGIN = `http://127.0.0.1:${SERVICE_PORT}`;

export const REPO_ROOT = resolve(__dirname, '../../..');
export const OUT_DIR = resolve(REPO_ROOT, 'out');

export const BUILD_HINT = `build the pages first: ZANDEL_SERVICE_BASE_URL=${SERVICE_ORIGIN} npm run build`;
