// Becoming a developer on this client: registering a new key, or signing in with a key
// the developer already has. Both write the developer cookies only after the service said
// yes. Failures are logged without the key.
import { logFailure } from '../foundation/notify';
import { writeDeveloperCookies } from './developerCookies';
import { newDeveloperKey, withoutKey } from './developerKey';
import { checkDeveloperKey, registerDeveloper } from './developerRequests';

/** Registers a new key for the account; resolves to the key, or null after a logged failure. */
export async function registerNewDeveloper(accountID: string): Promise<string | null> {
  const developerKey = newDeveloperKey();
  const outcome = await registerDeveloper(developerKey, accountID);
  if (outcome.kind === 'success') {
    writeDeveloperCookies(developerKey);
    return developerKey;
  }
  const error = outcome.kind === 'refused' ? 'Server rejected registration' : withoutKey(outcome.error, developerKey);
  logFailure('Registration failed:', error);
  return null;
}

export type KeyCheckResult = 'accepted' | 'unknown' | 'connectionFailed';

export const KEY_CHECK_TEXT = {
  unknown: 'Developer API not recognized',
  connectionFailed: 'Connection to server failed',
} as const;

/** Checks a typed key exactly as typed; an accepted key is stored in the cookies. */
export async function signInWithKey(typedKey: string): Promise<KeyCheckResult> {
  const outcome = await checkDeveloperKey(typedKey);
  if (outcome.kind === 'success') {
    writeDeveloperCookies(typedKey);
    return 'accepted';
  }
  if (outcome.kind === 'refused') return 'unknown';
  logFailure('Developer key check failed:', withoutKey(outcome.error, typedKey));
  return 'connectionFailed';
}
