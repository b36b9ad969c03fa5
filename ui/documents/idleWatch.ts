// The idle rule of the writing suggestions: every typed change restarts one 3000 ms
// timer; when it fires, the bar is offered if the text as it stood after that change
// holds anything but white space. At most one timer is pending.

export const IDLE_DELAY_MS = 3000;

export class IdleWatch {
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    private readonly onIdle: () => void,
    private readonly delayMs: number = IDLE_DELAY_MS,
  ) {}

  /** A change typed into the editor; `text` is the editor text after it. */
  typed(text: string): void {
    this.cancel();
    this.timer = setTimeout(() => {
      this.timer = undefined;
      if (/\S/.test(text)) this.onIdle();
    }, this.delayMs);
  }

  /** Drops the pending timer (the view goes away). */
  cancel(): void {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
  }

  get pending(): boolean {
    return this.timer !== undefined;
  }
}
