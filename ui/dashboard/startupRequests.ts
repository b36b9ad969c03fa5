// The requests of the dashboard's start-up load and of the home view's usage refresh.
// The start-up readers resolve to what the frame stores, or reject with the text the
// user is shown after "Error: " (a network failure keeps the platform's own text).
import { accountHeader, endpoints, FM, FW, JSON_CONTENT, serviceRequest, type ServiceOutcome } from '../foundation/api';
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

/** The answer of a success; a refusal rejects with `refusedText`, a failure with its own error. */
function successBody<T>(outcome: ServiceOutcome<T>, refusedText: string): T {
  if (outcome.kind === 'failed') throw outcome.error;
  if (outcome.kind === 'refused') throw new Error(refusedText);
  return outcome.body;
}

export async function fetchUserRecord(accountID: string): Promise<UserRecord> {
  const outcome = await serviceRequest<UserAnswer>(endpoints.user, { headers: { ...FW, ...accountHeader(accountID) } });
  const info = successBody(outcome, 'Failed User Info fetch').UserInfo;
  // A record without both texts would put "undefined" into the header and the cookies.
  if (typeof info?.Username !== 'string' || typeof info.Email !== 'string') throw new Error('Failed User Info fetch');
  return { username: info.Username, email: info.Email };
}

/** The profile picture as a PNG data URL. */
export async function fetchProfilePicture(accountID: string): Promise<string> {
  // This request sends `fm` where the others send `fw`.
  const outcome = await serviceRequest<ProfilePictureAnswer>(endpoints.userPicture, {
    headers: { ...JSON_CONTENT, ...FM, ...accountHeader(accountID) },
  });
  const picture = successBody(outcome, 'Failed PFP fetch').PFP;
  if (typeof picture !== 'string') throw new Error('Failed PFP fetch');
  return 'data:image/png;base64,' + picture;
}

/** The one credit-usage request, used by the start-up load and by the home view's refresh. */
export function requestCreditUsage(accountID: string): Promise<ServiceOutcome<CreditUsageAnswer>> {
  return serviceRequest<CreditUsageAnswer>(endpoints.creditUsageHistory, { headers: { ...FW, ...accountHeader(accountID) } });
}

export async function fetchCurrentWeekUsage(accountID: string): Promise<UsagePoint[]> {
  return currentWeekPoints(successBody(await requestCreditUsage(accountID), 'Failed usage fetch'));
}
