// The three requests of the dashboard's start-up load. Each resolves to what the frame
// stores, or rejects with the text the user is shown after "Error: ".
import { serviceUrl } from '../foundation/platform/settings';
import { currentWeekPoints, type CreditUsageAnswer, type UsagePoint } from './usagePoints';

export interface UserRecord {
  username: string;
  email: string;
}

interface UserAnswer {
  UserInfo?: { Username?: unknown; Email?: unknown };
}

interface ProfilePictureAnswer {
  PFP?: unknown;
}

export async function fetchUserRecord(accountID: string): Promise<UserRecord> {
  const response = await fetch(serviceUrl('/api/user'), {
    method: 'GET',
    headers: { fw: 'yes', 'account-id': accountID },
  });
  if (!response.ok) throw new Error('Failed User Info fetch');
  const answer = (await response.json()) as UserAnswer;
  const info = answer.UserInfo;
  // A record without both texts would put "undefined" into the header and the cookies.
  if (typeof info?.Username !== 'string' || typeof info.Email !== 'string') throw new Error('Failed User Info fetch');
  return { username: info.Username, email: info.Email };
}

/** The profile picture as a PNG data URL. */
export async function fetchProfilePicture(accountID: string): Promise<string> {
  const response = await fetch(serviceUrl('/api/get_user_pfp'), {
    method: 'GET',
    // This request sends `fm` where the others send `fw`.
    headers: { 'Content-Type': 'application/json', fm: 'yes', 'account-id': accountID },
  });
  if (!response.ok) throw new Error('Failed PFP fetch');
  const answer = (await response.json()) as ProfilePictureAnswer;
  if (typeof answer.PFP !== 'string') throw new Error('Failed PFP fetch');
  return 'data:image/png;base64,' + answer.PFP;
}

export async function fetchCurrentWeekUsage(accountID: string): Promise<UsagePoint[]> {
  const response = await fetch(serviceUrl('/api/get_credit_usage_history'), {
    method: 'GET',
    headers: { fw: 'yes', 'account-id': accountID },
  });
  if (!response.ok) throw new Error('Failed usage fetch');
  return currentWeekPoints((await response.json()) as CreditUsageAnswer);
}
