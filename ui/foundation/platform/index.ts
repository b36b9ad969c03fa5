// What the pages know of their platform: the build's settings and the desktop host.
export { LOCAL_SERVICE_LOG, isLoopbackService, settings, shareLink } from './settings';
export { invoke, listen, openInSystemBrowser, startOAuthListener, type HostEvent } from './host';
export { isPageUnloading } from './pageUnload';
