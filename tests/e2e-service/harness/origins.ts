/**
 * A service already running that the suite uses instead of starting its own, e.g.
 * instances behind a balancer (tests/cluster/run.sh): its loopback address.
 */
export const EXTERNAL_SERVICE_URL = process.env.ZANDEL_E2E_SERVICE_URL;

/**
 * The real service of this suite; the private page build points here. Below Linux's
 * ephemeral range (32768 and up), so no outgoing connection of the machine can hold it.
 */
export const SERVICE_PORT = EXTERNAL_SERVICE_URL ? Number(new URL(EXTERNAL_SERVICE_URL).port) : 27820;
export const SERVICE_ORIGIN = `http://127.0.0.1:${SERVICE_PORT}`;

/**
 * The page settings of a build for a local service, as a build without any address
 * given resolves them: share pages and hosted apps come from the service itself.
 */
export const LOCAL_PAGE_SETTINGS = {
  ZANDEL_SERVICE_BASE_URL: SERVICE_ORIGIN,
  ZANDEL_SHARE_BASE_URL: SERVICE_ORIGIN,
  ZANDEL_APP_HOSTING_BASE_URL: `${SERVICE_ORIGIN}/apps/`,
};
