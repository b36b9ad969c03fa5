import { readFileSync } from 'node:fs';
import { FakeModel } from '../e2e-service/harness/fakeModel';

// A rolling restart: an instance told to stop (SIGTERM) finishes the chat answer it
// is streaming, while the balancer sends every new request to the other instance.

function setting(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run this through tests/cluster/run.sh`);
  return value;
}

const balancer = setting('ZANDEL_CLUSTER_BALANCER');
const instances = setting('ZANDEL_CLUSTER_INSTANCES').split(',');
const instancePids = setting('ZANDEL_CLUSTER_PIDS').split(',').map(Number);
const instanceLogs = setting('ZANDEL_CLUSTER_LOGS').split(',');
const modelPort = Number(setting('ZANDEL_CLUSTER_MODEL_PORT'));

const sleep = (ms: number) => new Promise((resolvePromise) => setTimeout(resolvePromise, ms));
const PIECES = ['One', ' two', ' three', ' four', ' five', ' six', ' seven', ' eight'];

const model = new FakeModel();
beforeAll(async () => {
  model.script = { ...model.script, streamPieces: PIECES, delayMs: 300 };
  await model.start(modelPort);
});
afterAll(() => model.stop());

async function signedUpAccount(): Promise<string> {
  const created = await fetch(`${instances[0]}/api/csu`, { method: 'POST', headers: { 'n-un': 'Rui', 'n-em': 'rui@example.com', 'n-pw': 'correct horse battery' } });
  expect(created.status).toBe(200);
  const accountId = ((await created.json()) as { Message: string }).Message;
  let code: string | undefined;
  for (let i = 0; i < 100 && !code; i += 1) {
    code = /sign-up code for rui@example\.com: (\d{6})/.exec(readFileSync(instanceLogs[0], 'utf8'))?.[1];
    if (!code) await sleep(100);
  }
  expect(code).toBeDefined();
  const confirmed = await fetch(`${instances[0]}/api/csu2`, { method: 'POST', headers: { 'account-id': accountId, uic: code ?? '' } });
  expect(confirmed.status).toBe(200);
  return accountId;
}

test('an instance stopped with SIGTERM finishes its chat stream while the balancer serves the rest', async () => {
  const accountId = await signedUpAccount();
  const started = await fetch(`${instances[1]}/api/start_aichat`, { method: 'POST', headers: { 'account-id': accountId } });
  const chatId = ((await started.json()) as { ChatID: string }).ChatID;
  const form = new FormData();
  form.append('json_data', JSON.stringify({ Message: 'Count to eight' }));
  const stream = await fetch(`${instances[1]}/api/send_aichat`, { method: 'POST', headers: { 'account-id': accountId, 'chat-id': chatId }, body: form });
  expect(stream.status).toBe(200);

  process.kill(instancePids[1], 'SIGTERM');
  const answered: number[] = [];
  for (let i = 0; i < 20; i += 1) {
    answered.push((await fetch(`${balancer}/api/test67`)).status);
  }
  const text = await stream.text();
  for (const piece of PIECES) expect(text).toContain(piece.trim());
  expect(answered).toEqual(answered.map(() => 200));
  // Refused at once: the listening socket closed with the drain.
  await expect(fetch(`${instances[1]}/healthz`)).rejects.toThrow();
  for (let i = 0; i < 50 && !readFileSync(instanceLogs[1], 'utf8').includes('zandel-service stopped'); i += 1) await sleep(100);
  expect(readFileSync(instanceLogs[1], 'utf8')).toContain('zandel-service stopped');
  console.log(`checked: SIGTERM to instance 2 during a ${PIECES.length}-piece chat stream: the stream ended whole, 20 requests through the balancer meanwhile all 200, instance 2 refused new connections and stopped`);
});
