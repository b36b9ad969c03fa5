// Checks the settings screens make before any request is sent.

/** "SAVE CHANGES" needs a name that differs from the current one. */
export function canSaveUsername(newUsername: string, currentUsername: string): boolean {
  return newUsername !== '' && newUsername !== currentUsername;
}

/** "SEND VERIFICATION CODE" needs an address that differs from the current one. */
export function canRequestEmailCode(newEmail: string, currentEmail: string): boolean {
  return newEmail !== '' && newEmail !== currentEmail;
}

export function looksLikeEmail(address: string): boolean {
  return address.includes('@');
}

/** The code is compared as text, exactly as the service sent it. */
export function isExpectedCode(typedCode: string, expectedCode: string | null): boolean {
  return expectedCode !== null && typedCode === expectedCode;
}

export interface PasswordChange {
  currentPassword: string;
  newPassword: string;
  confirmation: string;
}

export function canSubmitPasswordChange({ currentPassword, newPassword, confirmation }: PasswordChange): boolean {
  return currentPassword !== '' && newPassword !== '' && confirmation !== '';
}

/** The message that stops a password change before it is sent, or null when it may go. */
export function passwordChangeProblem({ currentPassword, newPassword, confirmation }: PasswordChange): string | null {
  if (newPassword !== confirmation) return 'New passwords do not match';
  if (newPassword === currentPassword) return 'New password cannot be the same as your current password.';
  return null;
}
