import {
  accountIdMessage,
  confirmationCodeMessage,
  EMAIL_PATTERN,
  loginEmailMessage,
  loginPasswordMessage,
  signupConfirmMessage,
  signupEmailMessage,
  signupPasswordMessage,
  signupUsernameMessage,
} from './validation';

describe('email pattern', () => {
  it.each([
    ['jane.doe-smith@example.com', true],
    ['a_b@mail.example.co.uk', true],
    ['x@y.io', true],
    ['jane@example.museum', false],
    ['jane+tag@example.com', false],
    ['jane@example', false],
    ['jane@example.c', false],
    ['@example.com', false],
    ['jané@example.com', false],
    [' jane@example.com', false],
  ])('%j matches: %s', (address, matches) => {
    expect(EMAIL_PATTERN.test(address)).toBe(matches);
  });
});

describe('login field rules', () => {
  it.each([
    ['', 'Field cannot be empty'],
    ['not-an-email', 'Please enter a valid email address.'],
    ['jane@example.com', ''],
  ])('email %j → %j', (email, message) => {
    expect(loginEmailMessage(email)).toBe(message);
  });

  it.each([
    ['', 'Field cannot be empty.'],
    ['1234567', 'Password has to be 8 or more characters'],
    ['12345678', ''],
    // Each emoji is two UTF-16 code units: seven units in all.
    ['abc😀😀', 'Password has to be 8 or more characters'],
    ['abcd😀😀', ''],
  ])('password %j → %j', (password, message) => {
    expect(loginPasswordMessage(password)).toBe(message);
  });

  it.each([
    ['', 'Field cannot be empty'],
    [' ', ''],
    ['ABC123', ''],
  ])('account ID %j → %j', (accountId, message) => {
    expect(accountIdMessage(accountId)).toBe(message);
  });
});

describe('signup field rules', () => {
  it.each([
    ['', 'Please fill out this field.'],
    ['jdoe', ''],
  ])('username %j → %j', (username, message) => {
    expect(signupUsernameMessage(username)).toBe(message);
  });

  it.each([
    ['', 'Please fill out this field.'],
    ['jane@example.toolong', 'Please provide a valid email'],
    ['jane.doe@example.com', ''],
  ])('email %j → %j', (email, message) => {
    expect(signupEmailMessage(email)).toBe(message);
  });

  it.each([
    ['', 'Please fill out this field.'],
    ['1234567', 'Password must be 8+ characters'],
    ['12345678', ''],
    ['😀😀😀😀', ''],
  ])('password %j → %j', (password, message) => {
    expect(signupPasswordMessage(password)).toBe(message);
  });

  it.each([
    ['password1', '', 'Please fill out this field'],
    ['password1', 'password2', 'Passwords do not match'],
    ['password1', 'password1', ''],
  ])('password %j with confirmation %j → %j', (password, confirmation, message) => {
    expect(signupConfirmMessage(password, confirmation)).toBe(message);
  });

  it.each([
    ['', 'Please fill out this field.'],
    ['123456', ''],
  ])('code %j → %j', (code, message) => {
    expect(confirmationCodeMessage(code)).toBe(message);
  });
});
