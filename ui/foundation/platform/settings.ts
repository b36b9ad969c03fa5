// The pages' settings, fixed when the pages are built (see settings.config.ts at the
// repository root for the names and defaults). Nothing here is read at run time.
declare const __ZANDEL_SETTINGS__: Record<string, string>;

const baked = __ZANDEL_SETTINGS__;

function withoutTrailingSlash(url: string): string {
  return url.endsWith('/') ? url.slice(0, -1) : url;
}

/** True for a service on this machine's loopback address (the bundled local service). */
export function isLoopbackService(serviceBaseUrl: string): boolean {
  try {
    const { protocol, hostname } = new URL(serviceBaseUrl);
    return protocol === 'http:' && ['127.0.0.1', 'localhost', '[::1]'].includes(hostname);
  } catch {
    return false;
  }
}

/** Where the bundled local service writes its log, with the sign-up codes when no mail server is set. */
export const LOCAL_SERVICE_LOG = '~/.local/state/com.velmora.zandel/service.log';

export const settings = {
  /** Scheme and host of the Service API, without a trailing "/". */
  serviceBaseUrl: withoutTrailingSlash(baked.ZANDEL_SERVICE_BASE_URL),
  /** The site of the public share pages (see shareLink). */
  shareBaseUrl: withoutTrailingSlash(baked.ZANDEL_SHARE_BASE_URL),
  googleClientId: baked.ZANDEL_GOOGLE_CLIENT_ID,
  companyPrivacyUrl: baked.ZANDEL_COMPANY_PRIVACY_URL,
  companyTermsUrl: baked.ZANDEL_COMPANY_TERMS_URL,
  appPrivacyUrl: baked.ZANDEL_APP_PRIVACY_URL,
  appTermsUrl: baked.ZANDEL_APP_TERMS_URL,
  contactUrl: baked.ZANDEL_CONTACT_URL,
  stockLogoBaseUrl: baked.ZANDEL_STOCK_LOGO_BASE_URL,
  stockLogoFallback: baked.ZANDEL_STOCK_LOGO_FALLBACK,
  appHostingBaseUrl: baked.ZANDEL_APP_HOSTING_BASE_URL,
  makerName: baked.ZANDEL_MAKER_NAME,
  /** Built for the local service: codes sit in its log and share links work on this machine only. */
  localService: isLoopbackService(baked.ZANDEL_SERVICE_BASE_URL),
  /** Pictures are bundled with the pages, so they are served from the app itself. */
  pictures: {
    productLogo: '/media/zandel-logo.svg',
    defaultProfilePicture: '/media/default-profile.svg',
    ilvoLogo: '/media/ilvo-logo.svg',
    notaraLogo: '/media/notara-logo.svg',
    rephraLogo: '/media/rephra-logo.svg',
    lintraLogo: '/media/lintra-logo.svg',
    vizoraLogo: '/media/vizora-logo.svg',
  },
} as const;

/** The public page of a shared document. */
export function shareLink(shareId: string): string {
  return `${settings.shareBaseUrl}/zandel/share_doc/${shareId}`;
}
