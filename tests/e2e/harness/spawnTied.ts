import { spawn, type ChildProcess, type SpawnOptions } from 'node:child_process';

/**
 * Starts a helper program (a service, a display, a driver) that dies with this process:
 * util-linux's setpriv sets the parent-death signal and then runs the program in its own
 * place (same PID), so a test run killed midway leaves nothing holding a fixed port.
 */
export function spawnTied(command: string, args: readonly string[], options: SpawnOptions): ChildProcess {
  return spawn('setpriv', ['--pdeathsig', 'KILL', '--', command, ...args], options);
}
