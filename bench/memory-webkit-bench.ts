// Where the real app's memory goes (WebKitGTK under Xvfb, driven over WebDriver, the
// fake Service API answering): peak PSS per process (the app's UI process, WebKit's web,
// network and GPU processes) on the login page and after signing in on the dashboard,
// with what each page has loaded (scripts, style sheets, font faces, pictures, DOM size).
// The cost of the scripts is measured by cold starts of the bare floor program
// (bench/minimal_webview) on the built pages as they are, and on the same login page
// frozen into static HTML (its DOM, style sheets, fonts and pictures, no scripts), and the
// dashboard's noise overlay is weighed on its own on a fresh login page.
//
//   ZANDEL_APP_BINARY=build-mem/shell/zandel npx jiti bench/memory-webkit-bench.ts
// (an automation build whose pages use the fake service at http://127.0.0.1:47810;
// the floor program is taken from the same build directory)
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { Desktop, appBinary, openDashboardSignedIn, startFakeService, waitForText } from '../tests/app/harness';
import type { Session } from '../tests/app/webdriver';
import { spawnTied } from '../tests/e2e/harness/spawnTied';

const SIGNED_IN = { logged_in: 'true', account_id: 'acc-1', username: 'Ada', email: 'ada@example.com' };
const ROLES = ['ui', 'web', 'network', 'gpu', 'other'] as const;
type Role = (typeof ROLES)[number];
type Memory = Record<Role, { pss: number; anon: number }>;
const FLOOR_ROUNDS = 5;

function emptyMemory(): Memory {
  return Object.fromEntries(ROLES.map((r) => [r, { pss: 0, anon: 0 }])) as Memory;
}

function parentOf(pid: number): number {
  try {
    // "pid (comm) state ppid ..."; comm may hold spaces, so read after the last ')'.
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return -1;
  }
}

function allPids(): number[] {
  return readdirSync('/proc').filter((n) => /^\d+$/.test(n)).map(Number);
}

function startTime(pid: number): number {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  } catch {
    return -1;
  }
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
  return running.sort((a, b) => startTime(b) - startTime(a))[0];
}

function roleOf(root: number, pid: number): Role {
  if (pid === root) return 'ui';
  const comm = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  if (comm.startsWith('WebKitWebProces')) return 'web';
  if (comm.startsWith('WebKitNetworkP')) return 'network';
  if (comm.startsWith('WebKitGPUProces')) return 'gpu';
  return 'other';
}

function treeMemory(root: number): Memory {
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
  const memory = emptyMemory();
  for (const pid of tree) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const field = (name: string) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
      const role = roleOf(root, pid);
      memory[role].pss += field('Pss');
      memory[role].anon += field('Pss_Anon');
    } catch {
      // the process ended meanwhile
    }
  }
  return memory;
}

/** Each role's own peak over `ms` milliseconds. */
async function peakMemory(root: number, ms: number): Promise<Memory> {
  const peak = emptyMemory();
  for (let t = 0; t < ms; t += 100) {
    const now = treeMemory(root);
    for (const role of ROLES) {
      peak[role].pss = Math.max(peak[role].pss, now[role].pss);
      peak[role].anon = Math.max(peak[role].anon, now[role].anon);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  return peak;
}

const total = (m: Memory) => ROLES.reduce((s, r) => s + m[r].pss, 0);
const mb = (kb: number) => `${(kb / 1024).toFixed(1)} MB`;
const signedMb = (kb: number) => `${kb < 0 ? '-' : '+'}${mb(Math.abs(kb))}`;

function printMemory(columns: Record<string, Memory>): void {
  const names = Object.keys(columns);
  console.log(`  ${'process'.padEnd(9)}${names.map((n) => n.padStart(26)).join('')}`);
  for (const role of ROLES) {
    if (names.every((n) => columns[n][role].pss === 0)) continue;
    const cells = names.map((n) => `${mb(columns[n][role].pss)} (anon ${mb(columns[n][role].anon)})`.padStart(26));
    console.log(`  ${role.padEnd(9)}${cells.join('')}`);
  }
  console.log(`  ${'total'.padEnd(9)}${names.map((n) => mb(total(columns[n])).padStart(26)).join('')}`);
}

interface Inventory {
  nodes: number;
  resources: { kind: string; count: number; bytes: number }[];
  fonts: string[];
  pictures: string[];
  layers: number;
}

// What the page holds: resources by kind (decoded bytes), the font faces in use, the
// pictures with their natural size and the elements that get a compositing layer of
// their own (backdrop filters, transforms, fixed position, will-change).
const INVENTORY = `
  const byKind = {};
  for (const e of performance.getEntriesByType('resource')) {
    const ext = (new URL(e.name).pathname.match(/\\.(\\w+)$/) || [, 'other'])[1];
    const kind = { js: 'scripts', mjs: 'scripts', css: 'style sheets', woff2: 'fonts', svg: 'pictures', png: 'pictures', jpg: 'pictures', ico: 'pictures' }[ext] || (e.initiatorType === 'fetch' ? 'service requests' : ext);
    byKind[kind] = byKind[kind] || { kind, count: 0, bytes: 0 };
    byKind[kind].count += 1;
    byKind[kind].bytes += e.decodedBodySize || 0;
  }
  const fonts = [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family + ' ' + f.weight);
  const pictures = [...document.images].map((i) => i.currentSrc.replace(location.origin, '').slice(0, 40) + ' ' + i.naturalWidth + 'x' + i.naturalHeight);
  let layers = 0;
  for (const el of document.querySelectorAll('*')) {
    const s = getComputedStyle(el);
    if (s.backdropFilter !== 'none' || s.webkitBackdropFilter && s.webkitBackdropFilter !== 'none' || s.transform !== 'none' || s.position === 'fixed' || s.willChange !== 'auto' || s.filter !== 'none') layers += 1;
  }
  return { nodes: document.getElementsByTagName('*').length, resources: Object.values(byKind), fonts, pictures, layers };`;

function printInventory(name: string, inventory: Inventory): void {
  console.log(`  ${name}: ${inventory.nodes} elements, ${inventory.layers} with a layer-making style (blur, transform, fixed, filter)`);
  for (const r of inventory.resources) console.log(`    ${r.kind}: ${r.count}, ${(r.bytes / 1024).toFixed(0)} KiB decoded`);
  console.log(`    font faces in use (${inventory.fonts.length}): ${inventory.fonts.join(', ')}`);
  console.log(`    pictures: ${inventory.pictures.join(', ') || 'none'}`);
}

/** The page shown as static HTML: the live DOM and the page's style sheets, no scripts. */
async function frozenPage(app: Session): Promise<string> {
  return app.execute<string>(`
    const copy = document.documentElement.cloneNode(true);
    for (const s of copy.querySelectorAll('script, link[rel=modulepreload]')) s.remove();
    return '<!doctype html>' + copy.outerHTML;`);
}

/** One cold start of the floor program serving `pages`; its peak over the 2 s after the load. */
async function floorRun(floor: string, pages: string, display: string, work: string): Promise<Memory> {
  const home = mkdtempSync(join(work, 'floor-'));
  const child = spawnTied(floor, ['--serve', pages], {
    stdio: ['ignore', 'ignore', 'pipe'],
    env: { ...process.env, DISPLAY: display, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: join(home, 'config') },
  });
  try {
    await new Promise<void>((resolveLoad, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error('no load-finished from the floor')), 30000);
      child.stderr?.on('data', (chunk: Buffer) => {
        text += chunk.toString();
        if (text.includes('load-finished')) {
          clearTimeout(timer);
          resolveLoad();
        }
      });
    });
    return await peakMemory(child.pid ?? -1, 2000);
  } finally {
    const exited = new Promise((r) => child.once('exit', r));
    child.kill();
    await exited;
  }
}

function medianMemory(runs: Memory[]): Memory {
  const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
  const m = emptyMemory();
  for (const role of ROLES) {
    m[role].pss = median(runs.map((r) => r[role].pss));
    m[role].anon = median(runs.map((r) => r[role].anon));
  }
  return m;
}

async function main() {
  const floor = resolve(dirname(appBinary), '../bench/zandel_minimal_webview');
  const builtPages = resolve(import.meta.dirname, '../out');
  if (!existsSync(floor)) throw new Error(`floor program not found: ${floor}`);
  const fake = await startFakeService();
  const desktop = new Desktop();
  await desktop.start();
  const work = mkdtempSync(join(tmpdir(), 'zandel-memory-bench-'));
  try {
    const app = await desktop.launch();
    await waitForText(app, 'Welcome Back');
    const pid = processOf(appBinary);
    if (pid === undefined) throw new Error(`no running ${appBinary}`);
    const login = await peakMemory(pid, 2000);
    const loginInventory = await app.execute<Inventory>(INVENTORY);

    // The floors on the built pages and on the frozen login page (copied first, so that a
    // page build meanwhile cannot change them).
    const pages = join(work, 'pages');
    const frozenLogin = join(work, 'frozen-login');
    const frozenDashboard = join(work, 'frozen-dashboard');
    for (const copy of [pages, frozenLogin, frozenDashboard]) cpSync(builtPages, copy, { recursive: true });
    writeFileSync(join(frozenLogin, 'index.html'), await frozenPage(app));

    await openDashboardSignedIn(app, SIGNED_IN);
    const dashboard = await peakMemory(pid, 3000);
    const dashboardInventory = await app.execute<Inventory>(INVENTORY);
    writeFileSync(join(frozenDashboard, 'index.html'), await frozenPage(app));
    const overlay = await app.execute<string>(`return document.querySelector('[data-testid="noise-overlay"]')?.outerHTML ?? ''`);
    // Signed out again, so that the next start shows the login page in a fresh web process.
    await app.execute('localStorage.clear()');
    await app.end();

    // The dashboard's noise overlay on its own: put on a fresh login page, first as a
    // bare full-window layer, then with its texture.
    const again = await desktop.launch();
    await waitForText(again, 'Welcome Back');
    const againPid = processOf(appBinary) ?? -1;
    const bare = await peakMemory(againPid, 2000);
    const ADD_OVERLAY = `document.querySelector('#zandel-bench-overlay')?.remove();
      const holder = document.createElement('div'); holder.id = 'zandel-bench-overlay'; holder.innerHTML = arguments[0];
      if (!arguments[1]) holder.firstElementChild.style.backgroundImage = 'none';
      document.body.appendChild(holder);`;
    await again.execute(ADD_OVERLAY, overlay, false);
    const withLayer = await peakMemory(againPid, 2000);
    await again.execute(ADD_OVERLAY, overlay, true);
    const withTexture = await peakMemory(againPid, 2000);
    await again.end();

    const withScripts: Memory[] = [];
    const withoutScripts: Memory[] = [];
    const dashboardWithoutScripts: Memory[] = [];
    for (let i = 0; i < FLOOR_ROUNDS; i++) {
      withScripts.push(await floorRun(floor, pages, desktop.display, work));
      withoutScripts.push(await floorRun(floor, frozenLogin, desktop.display, work));
      dashboardWithoutScripts.push(await floorRun(floor, frozenDashboard, desktop.display, work));
    }

    console.log('peak PSS per process, the app under WebDriver (automation build, developer extras on);');
    console.log('anon is the private part, the steadiest figure: the rest of PSS is libraries shared with whatever else runs');
    printMemory({ 'login page': login, 'signed in (dashboard)': dashboard });
    const extra = emptyMemory();
    for (const role of ROLES) {
      extra[role].pss = dashboard[role].pss - login[role].pss;
      extra[role].anon = dashboard[role].anon - login[role].anon;
    }
    console.log(`  the dashboard adds ${mb(total(extra))}: ${ROLES.filter((r) => extra[r].pss !== 0).map((r) => `${r} ${mb(extra[r].pss)}`).join(', ')}`);
    console.log('what the pages hold');
    printInventory('login page', loginInventory);
    printInventory('dashboard', dashboardInventory);
    if (overlay) {
      console.log('the noise overlay put on the login page, web process anon');
      console.log(`  a full-window fixed layer at its opacity, no picture: ${signedMb(withLayer.web.anon - bare.web.anon)}; its noise texture: ${signedMb(withTexture.web.anon - withLayer.web.anon)}`);
    }
    console.log(`the pages' scripts: bare floor program, ${FLOOR_ROUNDS} cold starts each, medians`);
    const loginFrozen = medianMemory(withoutScripts);
    const dashboardFrozen = medianMemory(dashboardWithoutScripts);
    printMemory({ 'login, built pages': medianMemory(withScripts), 'login frozen, no scripts': loginFrozen, 'dashboard frozen': dashboardFrozen });
    const scripts = medianMemory(withScripts).web.anon - loginFrozen.web.anon;
    console.log(`  the login page's scripts (JS heap, compiled code, the framework's data), web process anon: ${mb(scripts)}`);
    const dashboardLook = dashboardFrozen.web.anon - loginFrozen.web.anon;
    const dashboardScripts = extra.web.anon - dashboardLook;
    console.log(`  the dashboard over the login page, web process anon: ${mb(extra.web.anon)} = its DOM, styles, fonts and pictures ${mb(dashboardLook)} + its scripts and their data ${mb(dashboardScripts)}`);
  } finally {
    await desktop.stop();
    await fake.stop();
    // WebKit's children may still be writing their caches for a moment.
    await new Promise((r) => setTimeout(r, 500));
    try {
      rmSync(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch {
      // left for the system's temporary-file cleanup
    }
  }
}

void main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
