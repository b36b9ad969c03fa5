// Build-time settings of the pages. Each value may be replaced by the environment
// variable of the same name when the pages are built (the CMake build forwards its
// cache values); nothing is read at run time.
export const settingDefaults = {
  // The local zandel-service on its fixed loopback port (CMake's ZANDEL_SERVICE_PORT).
  ZANDEL_SERVICE_BASE_URL: 'http://127.0.0.1:47830',
  ZANDEL_SHARE_BASE_URL: 'https://zandel.velmora.com',
  ZANDEL_GOOGLE_CLIENT_ID: 'zandel-desktop.apps.googleusercontent.com',
  ZANDEL_COMPANY_PRIVACY_URL: 'https://velmora.com/privacy',
  ZANDEL_COMPANY_TERMS_URL: 'https://velmora.com/terms',
  ZANDEL_APP_PRIVACY_URL: 'https://zandel.velmora.com/privacy',
  ZANDEL_APP_TERMS_URL: 'https://zandel.velmora.com/terms',
  ZANDEL_CONTACT_URL: 'https://zandel.velmora.com/contact',
  ZANDEL_STOCK_LOGO_BASE_URL: 'https://logos.velmora.com/stocks/',
  ZANDEL_STOCK_LOGO_FALLBACK: '/media/stock-fallback.svg',
  ZANDEL_APP_HOSTING_BASE_URL: 'https://apps.zandel.velmora.com/',
  ZANDEL_MAKER_NAME: 'Velmora',
} as const;

export type SettingName = keyof typeof settingDefaults;

/** The settings as they are baked into this build: environment first, then the default. */
export function resolveSettings(env: Record<string, string | undefined>): Record<SettingName, string> {
  const resolved = {} as Record<SettingName, string>;
  for (const name of Object.keys(settingDefaults) as SettingName[]) {
    const fromEnv = env[name];
    resolved[name] = fromEnv && fromEnv.trim() !== '' ? fromEnv.trim() : settingDefaults[name];
  }
  // A build for the local service (no service URL given) also takes share pages and
  // hosted apps from it, unless those are given themselves.
  const given = (name: SettingName) => (env[name] ?? '').trim() !== '';
  if (!given('ZANDEL_SERVICE_BASE_URL')) {
    const local = resolved.ZANDEL_SERVICE_BASE_URL;
    if (!given('ZANDEL_SHARE_BASE_URL')) resolved.ZANDEL_SHARE_BASE_URL = local;
    if (!given('ZANDEL_APP_HOSTING_BASE_URL')) resolved.ZANDEL_APP_HOSTING_BASE_URL = `${local}/apps/`;
  }
  return resolved;
}
