// Fixed header values of the Service API. Each request spells out its own header set at
// its call site from these pieces, so the headers a request sends are visible where it
// is sent: serviceRequest adds nothing of its own.

/** `fw: yes`, sent by nearly every request. */
export const FW = { fw: 'yes' } as const;

/** `fm: yes`, sent in place of `fw` by the profile picture request only. */
export const FM = { fm: 'yes' } as const;

/** `sm: web`, sent by the sign-in and sign-up requests. */
export const SM = { sm: 'web' } as const;

/** `Content-Type: application/json`, where a request's row lists it (with or without a body). */
export const JSON_CONTENT = { 'Content-Type': 'application/json' } as const;

/** The account identifier header, the whole identity of the user towards the service. */
export function accountHeader(accountID: string): { 'account-id': string } {
  return { 'account-id': accountID };
}

/** The developer key header of the developer console's requests. */
export function developerHeader(developerKey: string): { 'developer-api': string } {
  return { 'developer-api': developerKey };
}
