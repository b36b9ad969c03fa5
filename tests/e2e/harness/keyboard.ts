// Keyboard-only driving for the e2e walk: keys go to whatever has focus, nothing is clicked
// and no element is focused by script. Every key press also checks the control that focus
// left: its look with focus (outline, shadow, border, background), read just before the key,
// must differ from its look without, read after, or a keyboard user cannot see where they are.
import type { Locator, Page } from 'playwright-core';

/** Presses of Tab before tabTo gives up: enough to cross the busiest screen once. */
const MAX_TABS = 60;

interface WalkState {
  problems: string[];
}

/**
 * Runs in the page before each key: records how the focused control looks now, its
 * transitions over (a look read right as focus arrives may still be mid-transition).
 */
async function recordFocusedLook(): Promise<void> {
  type Walk = { previous: Element | null; previousLook: string; problems: string[] };
  const holder = window as unknown as { __keyboardWalk?: Walk; __keyboardLook?: (element: Element) => string };
  const walk = (holder.__keyboardWalk ??= { previous: null, previousLook: '', problems: [] });
  holder.__keyboardLook ??= (element: Element) => {
    const style = getComputedStyle(element);
    // An outline whose style is none draws nothing, whatever its width and colour say.
    const outline = style.outlineStyle === 'none' ? 'none' : [style.outlineStyle, style.outlineWidth, style.outlineColor].join(' ');
    return [outline, style.boxShadow, style.borderTopColor, style.borderBottomColor, style.backgroundColor].join('|');
  };
  const active = document.activeElement;
  // The look is read once its transitions are over (they last 0.01 ms with reduced motion,
  // but a busy browser may not have started them yet).
  const settled = (element: Element | null) =>
    Promise.race([
      Promise.all((element?.getAnimations() ?? []).map((animation) => animation.finished.catch(() => undefined))),
      new Promise((later) => setTimeout(later, 2000)),
    ]);
  await settled(active);
  walk.previous = active && active !== document.body ? active : null;
  walk.previousLook = walk.previous ? holder.__keyboardLook(walk.previous) : '';
}

/**
 * Runs in the page after each key, two frames later (so the looks have settled): compares the
 * control focus just left with how it looked while focused, checks the new focused control is
 * on screen, and returns its name.
 */
async function observeFocus(): Promise<string> {
  type Walk = { previous: Element | null; previousLook: string; problems: string[] };
  const holder = window as unknown as { __keyboardWalk?: Walk; __keyboardLook?: (element: Element) => string };
  await new Promise((settled) => requestAnimationFrame(() => requestAnimationFrame(settled)));
  const walk = holder.__keyboardWalk;
  // Its transitions over too, as the look before the key was read (see recordFocusedLook).
  const left = walk?.previous;
  if (left) {
    await Promise.race([
      Promise.all(left.getAnimations().map((animation) => animation.finished.catch(() => undefined))),
      new Promise((later) => setTimeout(later, 2000)),
    ]);
  }
  const lookOf = holder.__keyboardLook;
  const nameOf = (element: Element | null): string => {
    if (!element || element === document.body) return '(nothing: the page itself)';
    const labelled = element.getAttribute('aria-labelledby');
    const fromLabels = element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement || element instanceof HTMLSelectElement ? element.labels?.[0]?.textContent : '';
    const name = element.getAttribute('aria-label') ?? (labelled ? document.getElementById(labelled)?.textContent : '') ?? '';
    return (name || fromLabels || element.textContent || element.getAttribute('placeholder') || element.tagName).replace(/\s+/g, ' ').trim().slice(0, 80);
  };
  const active = document.activeElement;
  if (!walk || !lookOf) return nameOf(active);
  const { previous } = walk;
  // A container focused by the page (tabIndex -1, outside the Tab order) to keep the keyboard
  // in place is no control, and needs no indicator.
  const isControl = (element: Element) =>
    !(element instanceof HTMLElement) || element.tabIndex >= 0 || element.matches('a, button, input, select, textarea, [role]');
  if (previous && previous !== active && previous.isConnected && isControl(previous) && lookOf(previous) === walk.previousLook) {
    walk.problems.push(`no visible focus indicator on "${nameOf(previous)}"`);
  }
  if (active && active !== document.body) {
    const box = active.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) walk.problems.push(`focus on an invisible element "${nameOf(active)}"`);
  }
  return nameOf(active);
}

/** Presses one key (e.g. "Tab", "Shift+Tab", "Enter", " ", "ArrowDown") and returns the focused control's name. */
export async function press(page: Page, key: string): Promise<string> {
  await page.evaluate(recordFocusedLook);
  await page.keyboard.press(key);
  return page.evaluate(observeFocus);
}

/** Types text into whatever has focus, as key presses. */
export async function typeText(page: Page, text: string): Promise<void> {
  await page.keyboard.type(text);
}

/** Whether `target` (its first match) has focus now. */
export function hasFocus(target: Locator): Promise<boolean> {
  return target.evaluateAll((elements) => elements.length > 0 && elements[0] === document.activeElement);
}

/**
 * Presses Tab (or Shift+Tab with `backwards`) until `target` has focus; fails after `max`
 * presses with the names focus went through, so a trap or an unreachable control shows.
 */
export async function tabTo(page: Page, target: Locator, options: { backwards?: boolean; max?: number } = {}): Promise<void> {
  const { backwards = false, max = MAX_TABS } = options;
  await target.first().waitFor();
  const visited: string[] = [];
  for (let presses = 0; presses < max; presses++) {
    if (await hasFocus(target)) return;
    visited.push(await press(page, backwards ? 'Shift+Tab' : 'Tab'));
  }
  if (await hasFocus(target)) return;
  throw new Error(`${target.toString()} not reached after ${max} presses of ${backwards ? 'Shift+Tab' : 'Tab'}; focus went through: ${visited.join(' → ')}`);
}

/** Moves to `target` with Tab, then activates it with `key` (Enter by default, or " " for Space). */
export async function activate(page: Page, target: Locator, key = 'Enter', options: { backwards?: boolean } = {}): Promise<void> {
  await tabTo(page, target, options);
  await press(page, key);
}

/** What the walk has found so far: controls passed without a visible focus indicator, focus on hidden elements. */
export async function focusProblems(page: Page): Promise<string[]> {
  return page.evaluate(() => (window as unknown as { __keyboardWalk?: WalkState }).__keyboardWalk?.problems ?? []);
}
