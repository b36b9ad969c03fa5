// Field rules of the sign-in screens. Each check returns the message to show under the
// field, or '' when the text passes. Lengths count UTF-16 code units, like the browser does.

/** Letters, digits, "_", "-" and "." before the "@"; labels ending in "."; a last label of 2 to 4 characters. */
export const EMAIL_PATTERN = /^[\w.-]+@([\w-]+\.)+[\w-]{2,4}$/;

export const MIN_PASSWORD_LENGTH = 8;

export function loginEmailMessage(email: string): string {
  if (email === '') return 'Field cannot be empty';
  if (!EMAIL_PATTERN.test(email)) return 'Please enter a valid email address.';
  return '';
}

export function loginPasswordMessage(password: string): string {
  if (password === '') return 'Field cannot be empty.';
  if (password.length < MIN_PASSWORD_LENGTH) return 'Password has to be 8 or more characters';
  return '';
}

/** The account identifier is not trimmed: a space counts as text. */
export function accountIdMessage(accountId: string): string {
  return accountId === '' ? 'Field cannot be empty' : '';
}

export function signupUsernameMessage(username: string): string {
  return username === '' ? 'Please fill out this field.' : '';
}

export function signupEmailMessage(email: string): string {
  if (email === '') return 'Please fill out this field.';
  if (!EMAIL_PATTERN.test(email)) return 'Please provide a valid email';
  return '';
}

export function signupPasswordMessage(password: string): string {
  if (password === '') return 'Please fill out this field.';
  if (password.length < MIN_PASSWORD_LENGTH) return 'Password must be 8+ characters';
  return '';
}

export function signupConfirmMessage(password: string, confirmation: string): string {
  if (confirmation === '') return 'Please fill out this field';
  if (confirmation !== password) return 'Passwords do not match';
  return '';
}

export function confirmationCodeMessage(code: string): string {
  return code === '' ? 'Please fill out this field.' : '';
}
