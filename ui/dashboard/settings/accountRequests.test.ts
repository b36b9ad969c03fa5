import { deletionFailureText, DELETION_REFUSED_TEXT } from './accountRequests';
import { canRequestEmailCode, canSaveUsername, canSubmitPasswordChange, isExpectedCode, passwordChangeProblem } from './formChecks';

describe('checks before a request', () => {
  it.each([
    ['', 'Ada', false],
    ['Ada', 'Ada', false],
    ['ada', 'Ada', true],
    ['Ada L', 'Ada', true],
  ])('username %j against %j may be saved: %s', (typed, current, allowed) => {
    expect(canSaveUsername(typed, current)).toBe(allowed);
  });

  it.each([
    ['', 'ada@example.com', false],
    ['ada@example.com', 'ada@example.com', false],
    ['new@example.com', 'ada@example.com', true],
  ])('email %j against %j may request a code: %s', (typed, current, allowed) => {
    expect(canRequestEmailCode(typed, current)).toBe(allowed);
  });

  it.each([
    ['123456', '123456', true],
    ['123456 ', '123456', false],
    ['012345', '12345', false],
    ['', null, false],
  ])('code %j against expected %j matches: %s', (typed, expected, matches) => {
    expect(isExpectedCode(typed, expected)).toBe(matches);
  });

  it.each([
    [{ currentPassword: 'old', newPassword: 'new', confirmation: 'new' }, true, null],
    [{ currentPassword: '', newPassword: 'new', confirmation: 'new' }, false, null],
    [{ currentPassword: 'old', newPassword: 'new', confirmation: '' }, false, 'New passwords do not match'],
    [{ currentPassword: 'old', newPassword: 'new', confirmation: 'neW' }, true, 'New passwords do not match'],
    [{ currentPassword: 'same', newPassword: 'same', confirmation: 'same' }, true, 'New password cannot be the same as your current password.'],
  ])('password change %j: complete %s, problem %j', (change, complete, problem) => {
    expect(canSubmitPasswordChange(change)).toBe(complete);
    expect(passwordChangeProblem(change)).toBe(problem);
  });
});

describe('account deletion failure text', () => {
  it.each([
    [new Error(DELETION_REFUSED_TEXT), DELETION_REFUSED_TEXT],
    [new TypeError('Load failed'), DELETION_REFUSED_TEXT],
    [new TypeError('NetworkError: LOAD FAILED somewhere'), DELETION_REFUSED_TEXT],
    [new TypeError('Failed to fetch'), 'Failed to fetch'],
    ["Failed to execute 'fetch': invalid header value", "Failed to execute 'fetch': invalid header value"],
  ])('%s is shown as %j', (error, text) => {
    expect(deletionFailureText(error)).toBe(text);
  });
});
