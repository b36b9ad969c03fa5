import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { BrowserContext, Page } from 'playwright-core';
import { REPO_ROOT } from './origins';

export interface HostCall {
  cmd: string;
  args: Record<string, unknown>;
}

/** A configured reply: a value to resolve with, or `{ error }` to reject with that text. */
export type HostReply = unknown | { error: string };

// The shell's own bridge scripts, injected at document start in this order.
const BRIDGE_FILES = ['shell/core/host_bridge.js', 'shell/core/link_rule.js'];
const TRANSPORT_BINDING = '__zandelHostTransport';
const OPENABLE_URL = /^(https?:\/\/|mailto:|tel:)\w/;

/** The shell's bridge scripts; a missing one fails the run, since the pages would meet another bridge than the app's. */
function bridgeScripts(): string[] {
  return BRIDGE_FILES.map((file) => {
    const path = resolve(REPO_ROOT, file);
    if (!existsSync(path)) throw new Error(`host stand-in: ${file} is missing`);
    return readFileSync(path, 'utf8');
  });
}

// The shell's message handler, replaced by a binding so the Node side records each
// call and decides the reply (replies set after the page loaded still apply).
const fakeMessageHandler = `
  window.webkit = window.webkit || {};
  window.webkit.messageHandlers = window.webkit.messageHandlers || {};
  window.webkit.messageHandlers.zandel = {
    postMessage: (message) => window.${TRANSPORT_BINDING}(message),
  };
`;

/** Stands in for the desktop host: records page commands and answers them. */
export class HostStandIn {
  private readonly recorded: HostCall[] = [];
  private readonly replies = new Map<string, HostReply>();
  private nextListenerId = 1;
  private page: Page | null = null;

  /** Installs the transport and the bridge in every page of the context. */
  async install(context: BrowserContext): Promise<void> {
    await context.exposeBinding(TRANSPORT_BINDING, (_source, message: HostCall) => this.answer(message));
    await context.addInitScript({ content: fakeMessageHandler });
    for (const script of bridgeScripts()) await context.addInitScript({ content: script });
  }

  attach(page: Page): void {
    this.page = page;
  }

  /** Fails clearly when the bridge did not install (e.g. a syntax error in a bridge file). */
  async assertBridgeInstalled(): Promise<void> {
    if (!this.page) throw new Error('host stand-in: no page attached');
    const present = await this.page.evaluate(() => typeof window.__ZANDEL_HOST__?.invoke === 'function');
    if (!present) throw new Error(`host stand-in: window.__ZANDEL_HOST__ is missing after load; check ${BRIDGE_FILES.join(', ')}`);
  }

  /** Every command the page invoked, in order (optionally only those named `cmd`). */
  calls(cmd?: string): HostCall[] {
    return cmd ? this.recorded.filter((call) => call.cmd === cmd) : [...this.recorded];
  }

  /** From now on, answer `cmd` with `reply` (or reject with `reply.error`). */
  respond(cmd: string, reply: HostReply): void {
    this.replies.set(cmd, reply);
  }

  /** Delivers a host event to the page's `listen` handlers. */
  async emit(event: string, payload: unknown): Promise<void> {
    if (!this.page) throw new Error('host stand-in: no page attached');
    await this.page.evaluate(
      ([name, value]) => {
        const host = (window as unknown as { __ZANDEL_HOST__?: { __emit(event: string, payload: unknown): void } }).__ZANDEL_HOST__;
        if (!host) throw new Error('window.__ZANDEL_HOST__ is missing');
        host.__emit(name, value);
      },
      [event, payload] as const,
    );
  }

  /** Resolves with the first call of `cmd` (already made or still to come). */
  async waitForCall(cmd: string, timeoutMs = 10_000): Promise<HostCall> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const call = this.recorded.find((candidate) => candidate.cmd === cmd);
      if (call) return call;
      if (Date.now() > deadline) {
        const seen = this.recorded.map((candidate) => candidate.cmd).join(', ') || 'none';
        throw new Error(`host stand-in: no ${cmd} within ${timeoutMs} ms (calls so far: ${seen})`);
      }
      await new Promise((resolvePromise) => setTimeout(resolvePromise, 25));
    }
  }

  private answer(message: HostCall): unknown {
    const call: HostCall = { cmd: String(message?.cmd), args: message?.args ?? {} };
    this.recorded.push(call);
    if (this.replies.has(call.cmd)) {
      const reply = this.replies.get(call.cmd);
      if (reply && typeof reply === 'object' && 'error' in reply) throw new Error(String(reply.error));
      return reply;
    }
    switch (call.cmd) {
      case 'plugin:event|listen':
        return this.nextListenerId++;
      case 'plugin:event|unlisten':
        return null;
      case 'plugin:shell|open': {
        // The shell opens only web, mail and phone addresses.
        const path = call.args.path;
        if (typeof path !== 'string') throw new Error('invalid args for shell open: `path` must be a string');
        if (!OPENABLE_URL.test(path)) throw new Error('refused to open URL: scheme not allowed');
        return null;
      }
      case 'plugin:oauth|start': {
        const config = call.args.config as { ports?: number[] } | undefined;
        return config?.ports?.[0] ?? null;
      }
      default:
        // The pages need no other command; the desktop host refuses what it does not know.
        throw new Error(`unknown command ${call.cmd}`);
    }
  }
}
