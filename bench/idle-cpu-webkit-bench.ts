// What each main screen of the real app costs while nobody touches it: the CPU time of the
// app's UI process and WebKit's web process over a few seconds of idle after the screen has
// settled, as a share of one core, read from /proc/<pid>/stat. The floor is a blank page in
// the same app (the same processes, nothing to draw), measured in the same run.
//
//   ZANDEL_APP_BINARY=build-test/shell/zandel npx jiti bench/idle-cpu-webkit-bench.ts
// (an automation build whose pages use the fake service at http://127.0.0.1:47810).
// IDLE_WINDOWS=N (default 3) idle windows of IDLE_SECONDS=S (default 5) per screen; the
// median window is printed with the highest beside it. IDLE_SCREENS=text measures only the
// screens whose name holds it (and the floors); IDLE_FOCUSED=0 leaves out the focused fields.
import { readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { Desktop, appBinary, appOrigin, openDashboardSignedIn, settle, startFakeService, waitFor, waitForText } from '../tests/app/harness';
import type { Session } from '../tests/app/webdriver';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-1', username: 'Ada', email: 'ada@example.com' };
const WINDOWS = Number(process.env.IDLE_WINDOWS ?? 3);
const WINDOW_SECONDS = Number(process.env.IDLE_SECONDS ?? 5);
const ONLY = process.env.IDLE_SCREENS ?? '';
/** Entrance transitions, lazy chunks and first requests finish within this. */
const SETTLE_MS = 3000;
/** Kernel clock ticks per second (USER_HZ), the unit of utime and stime. */
const TICKS_PER_SECOND = 100;

type Role = 'ui' | 'web' | 'other';

function statFields(pid: number): string[] | undefined {
  try {
    // "pid (comm) state ppid ..."; comm may hold spaces, so split after the last ')'.
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  } catch {
    return undefined;
  }
}

// Indices into the fields after the comm: state is 0, so field N of proc(5) is N - 3.
const parentOf = (pid: number) => Number(statFields(pid)?.[1] ?? -1);
const startTimeOf = (pid: number) => Number(statFields(pid)?.[19] ?? -1);
/** utime + stime, in clock ticks. */
const cpuTicksOf = (pid: number) => {
  const fields = statFields(pid);
  return fields ? Number(fields[11]) + Number(fields[12]) : 0;
};

function allPids(): number[] {
  return readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .map(Number);
}

/** The newest process whose executable is `binary` (the one this run just started). */
function processOf(binary: string): number | undefined {
  const running = allPids().filter((pid) => {
    try {
      return readlinkSync(`/proc/${pid}/exe`) === binary;
    } catch {
      return false;
    }
  });
  return running.sort((a, b) => startTimeOf(b) - startTimeOf(a))[0];
}

function treeOf(root: number): number[] {
  const pids = allPids();
  const tree = new Set([root]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const pid of pids) {
      if (!tree.has(pid) && tree.has(parentOf(pid))) {
        tree.add(pid);
        grew = true;
      }
    }
  }
  return [...tree];
}

function roleOf(root: number, pid: number): Role {
  if (pid === root) return 'ui';
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces') ? 'web' : 'other';
  } catch {
    return 'other';
  }
}

type Ticks = Record<Role, number>;

function treeTicks(root: number): Ticks {
  const ticks: Ticks = { ui: 0, web: 0, other: 0 };
  for (const pid of treeOf(root)) ticks[roleOf(root, pid)] += cpuTicksOf(pid);
  return ticks;
}

/** Percent of one core used by the UI and web processes (and the rest) over one idle window. */
interface Idle {
  uiAndWeb: number;
  ui: number;
  web: number;
  other: number;
}

async function idleWindow(root: number): Promise<Idle> {
  const before = treeTicks(root);
  const started = process.hrtime.bigint();
  await new Promise((r) => setTimeout(r, WINDOW_SECONDS * 1000));
  const after = treeTicks(root);
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  const percent = (role: Role) => (100 * (after[role] - before[role])) / TICKS_PER_SECOND / seconds;
  return { uiAndWeb: percent('ui') + percent('web'), ui: percent('ui'), web: percent('web'), other: percent('other') };
}

/** Settles, then measures WINDOWS idle windows; the median window by UI + web, and the highest. */
async function measureIdle(root: number): Promise<{ median: Idle; highest: Idle }> {
  await new Promise((r) => setTimeout(r, SETTLE_MS));
  const windows: Idle[] = [];
  for (let i = 0; i < WINDOWS; i++) windows.push(await idleWindow(root));
  windows.sort((a, b) => a.uiAndWeb - b.uiAndWeb);
  return { median: windows[Math.floor((windows.length - 1) / 2)], highest: windows[windows.length - 1] };
}

const byText = (text: string) => `//button[normalize-space()="${text}"]`;

/** On the app's origin (after the blank floor page), where its storage can be written. */
async function toAppOrigin(app: Session): Promise<void> {
  if ((await app.url()).startsWith(appOrigin)) return;
  await app.navigate(`${appOrigin}/login`);
  await settle(app);
}

async function toDashboard(app: Session): Promise<void> {
  await toAppOrigin(app);
  await openDashboardSignedIn(app, SIGNED_IN);
}

async function openTool(app: Session, label: string, shows: string): Promise<void> {
  await toDashboard(app);
  await app.click(`//button[starts-with(@aria-label, "${label} ")]`, 'xpath');
  await waitForText(app, shows);
}

interface Screen {
  name: string;
  /** Brings the screen up from wherever the app is and waits until its content shows. */
  show: (app: Session) => Promise<void>;
}

const SCREENS: Screen[] = [
  {
    name: 'login',
    show: async (app) => {
      await toAppOrigin(app);
      await app.execute('localStorage.clear()');
      await app.navigate(`${appOrigin}/login`);
      await settle(app);
      await waitForText(app, 'Welcome Back');
    },
  },
  { name: 'home (dashboard)', show: (app) => toDashboard(app) },
  {
    name: 'settings panel',
    show: async (app) => {
      await toDashboard(app);
      await app.click('button[aria-label$="account settings"]');
      await waitFor(async () => ((await app.execute<boolean>('return document.querySelector(\'[role="dialog"]\') !== null')) ? true : undefined), 'the settings panel');
    },
  },
  { name: 'chat (Ilvo)', show: (app) => openTool(app, 'Ilvo', 'Sample thread') },
  { name: 'documents (Notara)', show: (app) => openTool(app, 'Notara', 'Notara') },
  { name: 'rewrite (Rephra)', show: (app) => openTool(app, 'Rephra', 'Rephra') },
  { name: 'proofread (Lintra)', show: (app) => openTool(app, 'Lintra', 'Lintra') },
  { name: 'hub (Vizora)', show: (app) => openTool(app, 'Vizora', 'Investing?') },
  {
    name: 'study: topic',
    show: async (app) => {
      await openTool(app, 'Vizora', 'Investing?');
      await app.click(`//button[.//span[normalize-space()="Understand"]]`, 'xpath');
      await waitForText(app, 'to master?');
    },
  },
  {
    name: 'study: quiz question',
    show: async (app) => {
      await openTool(app, 'Vizora', 'Investing?');
      await app.click(`//button[.//span[normalize-space()="Understand"]]`, 'xpath');
      await app.type('input[aria-label="Topic"]', 'Planets\uE007');
      await app.click(byText('Beginner'), 'xpath');
      await app.click(byText('QUIZ'), 'xpath');
      await waitForText(app, 'QUESTION 1/2');
    },
  },
  { name: 'developer platform', show: (app) => openTool(app, 'Zandel Apps', 'SELECT AN INTERFACE') },
];

const BLANK: Screen = {
  name: 'floor: blank page, same app',
  show: async (app) => {
    // The page's own scripts and timers go with the document; nothing is left to draw.
    await app.navigate('about:blank');
    await waitFor(async () => ((await app.url()) === 'about:blank' ? true : undefined), 'the blank page');
  },
};

const MESSAGE_FIELD = 'input[aria-label="Input command or query"]';

/** Shows a screen, does `before` there, then focuses a field by script (as a click or autofocus would). */
function thenFocus(screenName: string, selector: string, before?: (app: Session) => Promise<void>) {
  return async (app: Session) => {
    await screenNamed(screenName).show(app);
    if (before) await before(app);
    await app.execute('document.querySelector(arguments[0]).focus()', selector);
  };
}

/**
 * The same with a text field focused: the caret blinks twice a second and every blink is a
 * repaint, so this is what a screen costs while it waits for typing. The floor here is a bare
 * focused field on a blank page in the same app.
 */
const FOCUSED: Screen[] = [
  {
    name: 'floor: a bare focused field',
    show: async (app) => {
      await BLANK.show(app);
      await app.execute(`document.body.innerHTML = '<input id="bare">'; document.getElementById('bare').focus();`);
    },
  },
  { name: 'login: email', show: thenFocus('login', '#login-email') },
  { name: 'hub: calculator', show: thenFocus('hub (Vizora)', 'input[aria-label="Calculator"]') },
  { name: 'study: topic', show: thenFocus('study: topic', 'input[aria-label="Topic"]') },
  { name: 'chat: message', show: thenFocus('chat (Ilvo)', MESSAGE_FIELD, openFirstThread) },
];

function screenNamed(name: string): Screen {
  const screen = SCREENS.find((s) => s.name === name);
  if (!screen) throw new Error(`no screen ${name}`);
  return screen;
}

async function openFirstThread(app: Session): Promise<void> {
  await app.click('//nav//button[starts-with(normalize-space(), "Sample thread")]', 'xpath');
  await waitFor(async () => ((await app.execute<boolean>('return document.querySelector(arguments[0]) !== null', MESSAGE_FIELD)) ? true : undefined), 'the message field');
}

const percent = (value: number) => `${value.toFixed(2)} %`;

async function main() {
  const fake = await startFakeService();
  const desktop = new Desktop();
  await desktop.start();
  try {
    const app = await desktop.launch();
    const pid = processOf(appBinary);
    if (pid === undefined) throw new Error(`no running ${appBinary}`);
    type Row = { name: string; median: Idle; highest: Idle };
    const measureAll = async (screens: Screen[]): Promise<Row[]> => {
      const rows: Row[] = [];
      for (const screen of screens.filter((s) => s.name.includes(ONLY) || s.name.startsWith('floor'))) {
        await screen.show(app);
        rows.push({ name: screen.name, ...(await measureIdle(pid)) });
      }
      return rows;
    };
    // The floor first and last, so a busy spell of the machine shows as a moved floor.
    const idle = await measureAll([BLANK, ...SCREENS, BLANK]);
    const focused = process.env.IDLE_FOCUSED === '0' ? [] : await measureAll(FOCUSED);
    await app.end();

    const printRows = (rows: Row[]) => {
      console.log(`  ${'screen'.padEnd(30)}${'UI + web'.padStart(10)}${'UI'.padStart(10)}${'web'.padStart(10)}${'others'.padStart(10)}${'highest'.padStart(10)}`);
      for (const { name, median, highest } of rows) {
        const cells = [median.uiAndWeb, median.ui, median.web, median.other, highest.uiAndWeb].map((v) => percent(v).padStart(10));
        console.log(`  ${name.padEnd(30)}${cells.join('')}`);
      }
    };
    console.log(`idle CPU per screen of the real app (WebKitGTK under Xvfb, nothing touched), % of one core;`);
    console.log(`${WINDOWS} windows of ${WINDOW_SECONDS} s each after ${SETTLE_MS / 1000} s of settling: the median window (by UI + web) and the highest`);
    printRows(idle);
    if (focused.length > 0) {
      console.log('the same with a text field focused (its caret blinks: a repaint twice a second)');
      printRows(focused);
    }
    console.log("  (others: WebKit's network and GPU processes; one clock tick over the window is " + percent(100 / TICKS_PER_SECOND / WINDOW_SECONDS) + ')');
  } finally {
    await desktop.stop();
    await fake.stop();
  }
}

void main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
