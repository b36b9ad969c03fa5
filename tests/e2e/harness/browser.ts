import { chromium, type Browser } from 'playwright-core';

// Debian's Chromium, started once per test process and shared by all tests.
const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
  '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', // a fake camera, access granted
  // The app origin and the fake service are both on 127.0.0.1: allow the pages to reach it.
  '--disable-features=LocalNetworkAccessChecks,BlockInsecurePrivateNetworkRequests',
];

let launching: Promise<Browser> | null = null;

export function sharedBrowser(): Promise<Browser> {
  launching ??= chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS, headless: true });
  return launching;
}

export async function closeSharedBrowser(): Promise<void> {
  const pending = launching;
  launching = null;
  if (pending) await (await pending).close();
}
