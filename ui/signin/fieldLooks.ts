// The fixed properties of the fields the sign-in screens share.
export const EMAIL_FIELD = {
  name: 'email',
  label: 'Email',
  type: 'email',
  placeholder: 'you@example.com',
  autoComplete: 'email',
  required: true,
} as const;

export const PASSWORD_FIELD = {
  name: 'password',
  label: 'Password',
  type: 'password',
  placeholder: '••••••••',
  required: true,
} as const;
