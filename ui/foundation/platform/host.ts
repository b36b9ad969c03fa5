// The one way the pages reach the desktop host. The shell injects
// window.__ZANDEL_HOST__ before any page script runs; in a plain browser it is absent
// and every call fails with a clear error instead of hanging.

export interface HostEvent<T> {
  event: string;
  payload: T;
}

interface HostBridge {
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: HostEvent<unknown>) => void): Promise<number>;
}

declare global {
  interface Window {
    __ZANDEL_HOST__?: HostBridge;
  }
}

function bridge(): HostBridge {
  const host = window.__ZANDEL_HOST__;
  if (!host) throw new Error('The desktop host is not available.');
  return host;
}

export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return (await bridge().invoke(cmd, args)) as T;
}

/** Registers a handler for a host event; resolves to a function that stops listening. */
export async function listen<T>(event: string, handler: (event: HostEvent<T>) => void): Promise<() => Promise<void>> {
  const eventId = await bridge().listen(event, handler as (event: HostEvent<unknown>) => void);
  return async () => {
    await invoke('plugin:event|unlisten', { event, eventId });
  };
}

/** Opens an address in the system browser (the host refuses anything but web, mail and phone links). */
export function openInSystemBrowser(url: string): Promise<void> {
  return invoke<void>('plugin:shell|open', { path: url });
}

/** Starts the loopback listener for the Google sign-in redirect; resolves to the bound port. */
export function startOAuthListener(ports: number[]): Promise<number> {
  return invoke<number>('plugin:oauth|start', { config: { ports } });
}
