import { execFile, type ChildProcess } from 'node:child_process';
import { appendFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { spawnTied } from '../../e2e/harness/spawnTied';

const repoRoot = resolve(import.meta.dirname, '../../..');

/** The zandel-service program under test (ZANDEL_SERVICE_BINARY, else the test build's). */
export const serviceBinary = resolve(repoRoot, process.env.ZANDEL_SERVICE_BINARY ?? 'build-test/service/zandel-service');

export interface LocalServiceOptions {
  port: number;
  /** Extra environment of the service and its reviewer commands (model, origins, XDG folders). */
  env: Record<string, string>;
  /** Passed as --data-dir; without it the service uses its default under XDG_DATA_HOME. */
  dataDir?: string;
  /** Every line the service writes is also appended here (like scripts/run.sh's log). */
  logFile?: string;
  /**
   * The service runs already (started by someone else, e.g. several instances behind
   * a balancer on `port`): start only waits for it, stop leaves it, and its log is
   * read from these files (every instance's).
   */
  runningWithLogs?: string[];
}

async function answersWarmUp(port: number): Promise<boolean> {
  try {
    const response = await fetch(`http://127.0.0.1:${port}/api/test67`, { signal: AbortSignal.timeout(2000) });
    return response.status === 200;
  } catch {
    return false;
  }
}

/** A temporary folder removed by `removeFolder` (for data and state folders of a run). */
export function temporaryFolder(prefix: string): string {
  return mkdtempSync(join(tmpdir(), prefix));
}

export function removeFolder(path: string): void {
  rmSync(path, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
}

/**
 * The real zandel-service as scripts/run.sh runs it: started on its port, ready once
 * GET /api/test67 answers 200, its standard error kept as the log where sign-up
 * codes appear, stopped with SIGTERM.
 */
export class LocalService {
  private child: ChildProcess | null = null;
  private logText = '';

  constructor(private readonly options: LocalServiceOptions) {}

  get origin(): string {
    return `http://127.0.0.1:${this.options.port}`;
  }

  /** Everything the service logged since this object was made (restarts included). */
  get log(): string {
    const files = this.options.runningWithLogs;
    if (files) return files.map((file) => readFileSync(file, 'utf8')).join('\n');
    return this.logText;
  }

  // The caller's environment without its ZANDEL_ settings (a developer's shell or
  // scripts/test.sh may hold some), then the port and this run's settings.
  private environment(): NodeJS.ProcessEnv {
    const inherited = Object.fromEntries(Object.entries(process.env).filter(([name]) => !name.startsWith('ZANDEL_')));
    return { ...inherited, ZANDEL_SERVICE_PORT: String(this.options.port), ...this.options.env };
  }

  private dataArguments(): string[] {
    return this.options.dataDir ? ['--data-dir', this.options.dataDir] : [];
  }

  async start(): Promise<void> {
    if (this.options.runningWithLogs) {
      await this.waitForRunning();
      return;
    }
    if (this.child) return;
    if (await answersWarmUp(this.options.port)) {
      throw new Error(`something already answers on port ${this.options.port}: a zandel-service left running?`);
    }
    const child = spawnTied(serviceBinary, this.dataArguments(), { env: this.environment(), stdio: ['ignore', 'pipe', 'pipe'] });
    this.child = child;
    const keep = (chunk: Buffer) => {
      this.logText += chunk.toString('utf8');
      if (this.options.logFile) appendFileSync(this.options.logFile, chunk, { mode: 0o600 });
    };
    child.stdout?.on('data', keep);
    child.stderr?.on('data', keep);
    const exited = new Promise<never>((_, reject) => {
      child.once('error', reject);
      child.once('exit', (code, signal) => reject(new Error(`zandel-service exited (${code ?? signal}) while starting:\n${this.logText.slice(-2000)}`)));
    });
    exited.catch(() => undefined);
    const deadline = Date.now() + 15_000;
    while (!(await Promise.race([answersWarmUp(this.options.port), exited]))) {
      if (Date.now() > deadline) {
        await this.stop();
        throw new Error(`zandel-service did not answer on port ${this.options.port} within 15 s:\n${this.logText.slice(-2000)}`);
      }
      await new Promise((resolvePromise) => setTimeout(resolvePromise, 100));
    }
  }

  private async waitForRunning(): Promise<void> {
    const deadline = Date.now() + 15_000;
    while (!(await answersWarmUp(this.options.port))) {
      if (Date.now() > deadline) throw new Error(`nothing answers on port ${this.options.port}`);
      await new Promise((resolvePromise) => setTimeout(resolvePromise, 100));
    }
  }

  /** Stops the service (SIGTERM, then SIGKILL after 5 s) and waits for it to exit. */
  async stop(): Promise<void> {
    const child = this.child;
    this.child = null;
    if (!child || child.exitCode !== null || child.signalCode !== null) return;
    const exited = new Promise((resolvePromise) => child.once('exit', resolvePromise));
    child.kill('SIGTERM');
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(timer);
  }

  async restart(): Promise<void> {
    await this.stop();
    await this.start();
  }

  /** Waits for the sign-up code of `email` to appear in the log and returns the newest one. */
  async signUpCode(email: string, timeoutMs = 10_000): Promise<string> {
    return this.mailedCode('sign-up', email, timeoutMs);
  }

  /** Waits for the email-change code mailed to `email` and returns the newest one. */
  async emailChangeCode(email: string, timeoutMs = 10_000): Promise<string> {
    return this.mailedCode('email-change', email, timeoutMs);
  }

  private async mailedCode(kind: 'sign-up' | 'email-change', email: string, timeoutMs: number): Promise<string> {
    const pattern = new RegExp(`${kind} code for ${email.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}: (\\d{6})`, 'g');
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const codes = [...this.log.matchAll(pattern)].map((match) => match[1]);
      if (codes.length > 0) return codes[codes.length - 1];
      if (Date.now() > deadline) throw new Error(`no ${kind} code for ${email} in the service log:\n${this.logText.slice(-2000)}`);
      await new Promise((resolvePromise) => setTimeout(resolvePromise, 100));
    }
  }

  /** Runs `zandel-service apps ...` on the same data; extra environment e.g. ZANDEL_DEVELOPER_KEY. */
  async apps(args: string[], env: Record<string, string> = {}): Promise<{ stdout: string; stderr: string }> {
    const run = promisify(execFile);
    return run(serviceBinary, ['apps', ...args, ...this.dataArguments()], { env: { ...this.environment(), ...env }, cwd: repoRoot });
  }
}
