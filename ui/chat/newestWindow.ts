// A long conversation opens with only its newest messages drawn; earlier ones come in
// pages as the reader scrolls up to them. Messages arriving meanwhile are always drawn.

/** Conversations up to this many messages are drawn whole. */
export const WINDOW_FROM = 200;
/** Messages drawn at first, and more each time the reader reaches the top. */
export const WINDOW_PAGE = 100;

/** How many of the oldest messages are left out when a conversation of `count` opens. */
export function hiddenAtOpen(count: number): number {
  return count > WINDOW_FROM ? count - WINDOW_PAGE : 0;
}

/** How many stay left out after the reader asked for one page more. */
export function hiddenAfterPage(hidden: number): number {
  return Math.max(0, hidden - WINDOW_PAGE);
}
