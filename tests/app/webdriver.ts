// A tiny W3C WebDriver client over fetch, enough for the app tests.

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export class WebDriverError extends Error {
  constructor(
    readonly status: number,
    readonly error: string,
    message: string,
  ) {
    super(`${error}: ${message}`);
  }
}

async function call(base: string, method: string, path: string, body?: unknown): Promise<unknown> {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = (await response.json()) as { value: unknown };
  if (!response.ok) {
    const value = json.value as { error?: string; message?: string };
    throw new WebDriverError(response.status, value.error ?? 'unknown', value.message ?? '');
  }
  return json.value;
}

/** How long a missing element is looked for again before the lookup fails. */
const ELEMENT_GRACE_MS = 3000;

export class Session {
  constructor(
    private readonly base: string,
    readonly id: string,
  ) {}

  private command(method: string, path: string, body?: unknown): Promise<unknown> {
    return call(this.base, method, `/session/${this.id}${path}`, body);
  }

  async navigate(url: string): Promise<void> {
    await this.command('POST', '/url', { url });
  }

  async url(): Promise<string> {
    return (await this.command('GET', '/url')) as string;
  }

  async title(): Promise<string> {
    return (await this.command('GET', '/title')) as string;
  }

  async windowRect(): Promise<Rect> {
    return (await this.command('GET', '/window/rect')) as Rect;
  }

  async execute<T>(script: string, ...args: unknown[]): Promise<T> {
    return (await this.command('POST', '/execute/sync', { script, args })) as T;
  }

  // `script` receives the arguments and must call the last one (the callback) with the result.
  async executeAsync<T>(script: string, ...args: unknown[]): Promise<T> {
    return (await this.command('POST', '/execute/async', { script, args })) as T;
  }

  // Looks the element up again for a moment when it is missing: a view that React draws
  // again between the test's last check and this lookup replaces its elements (the same
  // grace a WebDriver implicit wait gives).
  private async element(selector: string, using: string): Promise<string> {
    const deadline = Date.now() + ELEMENT_GRACE_MS;
    for (;;) {
      try {
        const element = (await this.command('POST', '/element', { using, value: selector })) as Record<string, string>;
        return Object.values(element)[0];
      } catch (error) {
        if (!(error instanceof WebDriverError && error.error === 'no such element')) throw error;
        if (Date.now() > deadline) throw new WebDriverError(error.status, error.error, `${using} ${selector}`);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
  }

  // `using` is a W3C locator strategy, e.g. 'xpath' for an element found by its text.
  async click(selector: string, using = 'css selector'): Promise<void> {
    const id = await this.element(selector, using);
    await this.command('POST', `/element/${id}/click`, {});
  }

  // Types `text` into the element as key presses ("\uE007" is Enter).
  async type(selector: string, text: string, using = 'css selector'): Promise<void> {
    const id = await this.element(selector, using);
    await this.command('POST', `/element/${id}/value`, { text });
  }

  async setWindowRect(rect: Partial<Rect>): Promise<Rect> {
    return (await this.command('POST', '/window/rect', rect)) as Rect;
  }

  // A PNG of the web view's visible part.
  async screenshot(): Promise<Buffer> {
    return Buffer.from((await this.command('GET', '/screenshot')) as string, 'base64');
  }

  // The text of the open message box (alert, confirm, prompt); throws "no such alert" without one.
  async alertText(): Promise<string> {
    return (await this.command('GET', '/alert/text')) as string;
  }

  async acceptAlert(): Promise<void> {
    await this.command('POST', '/alert/accept', {});
  }

  async end(): Promise<void> {
    await this.command('DELETE', '');
  }
}

export class WebDriver {
  constructor(readonly base: string) {}

  async ready(): Promise<boolean> {
    try {
      const status = (await call(this.base, 'GET', '/status')) as { ready?: boolean };
      return status.ready !== false;
    } catch {
      return false;
    }
  }

  async newSession(capabilities: Record<string, unknown>): Promise<Session> {
    const value = (await call(this.base, 'POST', '/session', {
      capabilities: { alwaysMatch: capabilities },
    })) as { sessionId: string };
    return new Session(this.base, value.sessionId);
  }
}
