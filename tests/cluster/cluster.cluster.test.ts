import { readFileSync } from 'node:fs';

// Two instances on one database behind the balancer: what one instance starts the
// other finishes, and when one dies mid-load nothing it acknowledged is lost and the
// balancer stops sending to it.

function setting(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run this through tests/cluster/run.sh`);
  return value;
}

const balancer = setting('ZANDEL_CLUSTER_BALANCER');
const instances = setting('ZANDEL_CLUSTER_INSTANCES').split(',');
const instancePids = setting('ZANDEL_CLUSTER_PIDS').split(',').map(Number);
const instanceLogs = setting('ZANDEL_CLUSTER_LOGS').split(',');
const balancerLog = setting('ZANDEL_CLUSTER_BALANCER_LOG');

const sleep = (ms: number) => new Promise((resolvePromise) => setTimeout(resolvePromise, ms));

async function waitFor<T>(what: string, probe: () => T | undefined | Promise<T | undefined>, timeoutMs = 20_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

function signUpCode(logFile: string, email: string): string | undefined {
  const codes = [...readFileSync(logFile, 'utf8').matchAll(new RegExp(`sign-up code for ${email.replace(/\./g, '\\.')}: (\\d{6})`, 'g'))];
  return codes.length > 0 ? codes[codes.length - 1][1] : undefined;
}

/** Signs up on `startOn`, confirms on `confirmOn`; returns the account id. */
async function signUp(startOn: number, confirmOn: number, email: string, password: string): Promise<string> {
  const created = await fetch(`${instances[startOn]}/api/csu`, { method: 'POST', headers: { 'n-un': 'Nia', 'n-em': email, 'n-pw': password } });
  expect(created.status).toBe(200);
  const accountId = ((await created.json()) as { Message: string }).Message;
  const code = await waitFor(`the sign-up code in instance ${startOn + 1}'s log`, () => signUpCode(instanceLogs[startOn], email));
  const confirmed = await fetch(`${instances[confirmOn]}/api/csu2`, { method: 'POST', headers: { 'account-id': accountId, uic: code } });
  expect(confirmed.status).toBe(200);
  return accountId;
}

async function noteNames(origin: string, accountId: string): Promise<Set<string>> {
  const answer = await fetch(`${origin}/api/tarvel/webapp/get_notes`, { headers: { 'account-id': accountId } });
  expect(answer.status).toBe(200);
  return new Set(((await answer.json()) as { Notes: { Name: string }[] }).Notes.map((note) => note.Name));
}

/** The balancer's request log lines that name instance `n` (1-based) as the server. */
function requestsServedBy(n: number): number {
  return readFileSync(balancerLog, 'utf8').split('\n').filter((line) => line.includes(`zandel_instances/instance${n} `)).length;
}

test('both instances are ready and the balancer spreads requests over them', async () => {
  for (const instance of instances) {
    const health = await fetch(`${instance}/healthz`);
    expect(health.status).toBe(200);
    expect(await health.json()).toEqual({ status: 'ok' });
  }
  const before = [requestsServedBy(1), requestsServedBy(2)];
  for (let i = 0; i < 6; i += 1) {
    expect((await fetch(`${balancer}/api/test67`)).status).toBe(200);
  }
  // The balancer logs a request once it ended.
  await waitFor('the balancer to log both instances', () => (requestsServedBy(1) > before[0] && requestsServedBy(2) > before[1] ? true : undefined), 5000);
  console.log('checked: /healthz of both instances, round robin over both');
});

test('a sign-up started on one instance is confirmed on the other, and signs in on either', async () => {
  const password = 'correct horse battery';
  await signUp(0, 1, 'cross@example.com', password);
  for (const instance of instances) {
    const login = await fetch(`${instance}/api/login`, { method: 'POST', headers: { un: 'cross@example.com', pw: password } });
    expect(login.status).toBe(200);
  }
  console.log('checked: sign-up on instance 1, confirmed on instance 2, signed in on both');
});
// Attempt limits live in PostgreSQL, so wrong passwords sent to either instance count
// together: with each instance counting alone, neither would reach the limit here.
test.runIf(process.env.ZANDEL_CLUSTER_STORE === 'postgresql')('failed logins count across both instances', async () => {
  await signUp(0, 1, 'limits@example.com', 'correct horse battery');
  const statuses: number[] = [];
  for (let attempt = 0; attempt < 6; attempt += 1) {
    const login = await fetch(`${instances[attempt % 2]}/api/login`, { method: 'POST', headers: { un: 'limits@example.com', pw: `wrong guess ${attempt}` } });
    statuses.push(login.status);
    if (login.status === 429) expect(Number(login.headers.get('retry-after'))).toBeGreaterThan(0);
  }
  // Five free tries in all (three on one instance, two on the other), then a wait.
  expect(statuses.slice(0, 5)).not.toContain(429);
  expect(statuses[5]).toBe(429);
  console.log(`checked: wrong passwords alternating between the instances: ${statuses.join(', ')}`);
});


test('an instance killed during a write load loses no acknowledged write and is taken out', async () => {
  const accountId = await signUp(0, 0, 'writer@example.com', 'correct horse battery');
  const acknowledged: string[] = [];
  let failed = 0;
  let stop = false;
  const writer = async (id: number) => {
    for (let n = 0; !stop; n += 1) {
      const name = `w${id}-${n}`;
      try {
        const saved = await fetch(`${balancer}/api/save_note`, {
          method: 'POST',
          headers: { 'account-id': accountId, 'Content-Type': 'application/json' },
          body: JSON.stringify({ NoteName: name, NoteContent: `note ${name}` }),
        });
        if (saved.status === 200) acknowledged.push(name);
        else failed += 1;
      } catch {
        failed += 1; // the connection broke with the instance
      }
    }
  };
  const writers = [0, 1, 2, 3].map((id) => writer(id));
  await waitFor('writes before the kill', () => (acknowledged.length >= 40 ? true : undefined));
  const beforeKill = acknowledged.length;
  process.kill(instancePids[1], 'SIGKILL');
  const downLine = await waitFor('the balancer to mark instance 2 down', () =>
    readFileSync(balancerLog, 'utf8')
      .split('\n')
      .find((line) => /instance2 is DOWN/.test(line)),
  );
  const afterDown = acknowledged.length;
  await waitFor('writes after instance 2 was taken out', () => (acknowledged.length >= afterDown + 40 ? true : undefined));
  stop = true;
  await Promise.all(writers);

  const stored = await noteNames(balancer, accountId);
  const lost = acknowledged.filter((name) => !stored.has(name));
  expect(lost).toEqual([]);

  // With instance 2 out, every request goes to instance 1 and succeeds.
  for (let i = 0; i < 20; i += 1) {
    expect((await fetch(`${balancer}/api/test67`)).status).toBe(200);
  }
  console.log(
    `checked: kill -9 of instance 2 under 4 writers: ${acknowledged.length} writes acknowledged ` +
      `(${beforeKill} before the kill), all found afterwards; ${failed} refused or broken while it died; ` +
      `balancer: "${downLine.trim().slice(0, 120)}"; 20 requests after it all answered by instance 1`,
  );
});
