import { useState } from 'react';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse, type HttpResponseResolver } from 'msw';
import { AppStateProvider, SessionProvider } from '../../foundation/session';
import { server, SERVICE } from '../../test/server';
import { cookieJar } from '../../test/dashboardTestKit';
import { loadPageAfresh } from '../pageLoad';
import { AccountSettingsPanel } from './AccountSettingsPanel';

vi.mock('../pageLoad', () => ({ loadPageAfresh: vi.fn() }));

interface SentRequest {
  path: string;
  headers: Record<string, string>;
}
let sent: SentRequest[] = [];

/** Answers `POST path` and records what was sent. */
function answerPost(path: string, resolver: HttpResponseResolver) {
  server.use(
    http.post(`${SERVICE}${path}`, (info) => {
      sent.push({ path, headers: Object.fromEntries(info.request.headers.entries()) });
      return resolver(info);
    }),
  );
}

const invoke = vi.fn();
const onLogout = vi.fn();

beforeEach(() => {
  sent = [];
  invoke.mockReset().mockResolvedValue(null);
  onLogout.mockReset();
  vi.mocked(loadPageAfresh).mockClear();
  window.__ZANDEL_HOST__ = { invoke, listen: vi.fn() };
  vi.spyOn(window, 'alert').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  delete window.__ZANDEL_HOST__;
});

/** The panel as the frame holds it: it stays mounted and is only shown or hidden. */
function PanelInFrame() {
  const [open, setOpen] = useState(true);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Open settings
      </button>
      <AccountSettingsPanel
        isOpen={open}
        onClose={() => setOpen(false)}
        username="Ada"
        accountID="acc-1"
        email="ada@example.com"
        onLogout={onLogout}
        pfp=""
      />
    </>
  );
}

function renderPanel() {
  const user = userEvent.setup();
  render(
    <AppStateProvider>
      <SessionProvider starting={{ username: 'Ada', email: 'ada@example.com', accountID: 'acc-1' }}>
        <PanelInFrame />
      </SessionProvider>
    </AppStateProvider>,
  );
  return user;
}

const field = (label: string) => screen.getByLabelText(label);
const button = (name: string | RegExp) => screen.getByRole('button', { name });

describe('main screen', () => {
  it('shows the account and keeps its screen while closed', async () => {
    const user = renderPanel();
    expect(screen.getByRole('img', { name: 'Profile' })).not.toHaveAttribute('src');
    expect(screen.getByText('ada@example.com')).toBeInTheDocument();
    expect(screen.getByTestId('account-id')).toHaveTextContent('acc-1');
    for (const group of ['Account Details', 'Content', 'Legal', 'Support', 'Session']) {
      expect(screen.getByRole('heading', { name: group })).toBeInTheDocument();
    }

    await user.click(button('Update Username'));
    await user.click(screen.getByTestId('settings-backdrop'));
    expect(screen.queryByRole('dialog', { name: 'Account settings' })).not.toBeInTheDocument();
    await user.click(button('Open settings'));
    expect(screen.getByRole('heading', { name: 'Update Username' })).toBeInTheDocument();

    await user.click(button('Back'));
    await user.click(button('Close'));
    expect(screen.queryByRole('dialog', { name: 'Account settings' })).not.toBeInTheDocument();
  });

  it.each([
    ['Privacy Policy', 'Select Privacy Policy', "VELMORA'S POLICY", 'https://velmora.com/privacy'],
    ['Privacy Policy', 'Select Privacy Policy', "APP'S POLICY", 'https://zandel.velmora.com/privacy'],
    ['Terms & Conditions', 'Select Terms', "VELMORA'S TERMS", 'https://velmora.com/terms'],
    ['Terms & Conditions', 'Select Terms', "APP'S TERMS", 'https://zandel.velmora.com/terms'],
  ])('%s → %s → %s opens %s in the system browser', async (row, title, choice, url) => {
    const user = renderPanel();
    await user.click(button(row));
    expect(screen.getByRole('heading', { name: title })).toBeInTheDocument();
    await user.click(button(choice));
    expect(invoke).toHaveBeenCalledWith('plugin:shell|open', { path: url });
    expect(screen.queryByRole('heading', { name: title })).not.toBeInTheDocument();
  });

  it('cancels the legal chooser and opens the contact page', async () => {
    const user = renderPanel();
    await user.click(button('Terms & Conditions'));
    await user.click(button('CANCEL'));
    expect(screen.queryByRole('heading', { name: 'Select Terms' })).not.toBeInTheDocument();
    await user.click(button('Contact Us'));
    expect(invoke.mock.calls).toEqual([['plugin:shell|open', { path: 'https://zandel.velmora.com/contact' }]]);
  });

  it('asks before logging out', async () => {
    const user = renderPanel();
    await user.click(button('Logout'));
    await user.click(button('No'));
    expect(onLogout).not.toHaveBeenCalled();
    await user.click(button('Logout'));
    await user.click(button('Yes'));
    expect(onLogout).toHaveBeenCalledTimes(1);
  });
});

describe('username screen', () => {
  it.each([
    ['', true],
    ['Ada', true],
    ['Ada L', false],
  ])('with %j the save button is disabled: %s', async (typed, disabled) => {
    const user = renderPanel();
    await user.click(button('Update Username'));
    await user.clear(field('New Username'));
    if (typed) await user.type(field('New Username'), typed);
    expect(button('SAVE CHANGES')).toHaveProperty('disabled', disabled);
  });

  it('saves the name, writes the cookie and returns to the main screen', async () => {
    answerPost('/api/update_username', () => HttpResponse.json({}));
    const user = renderPanel();
    await user.click(button('Update Username'));
    await user.type(field('New Username'), ' L');
    await user.click(button('SAVE CHANGES'));

    expect(await screen.findByRole('button', { name: 'Update Username' })).toBeInTheDocument();
    expect(sent).toEqual([
      { path: '/api/update_username', headers: { fw: 'yes', 'account-id': 'acc-1', 'new-username': 'Ada L' } },
    ]);
    expect(cookieJar()).toEqual({ username: 'Ada L' });
  });

  it.each([
    ['a refusal', () => HttpResponse.json({ Error: 'taken' }, { status: 409 })],
    ['an answer that is not JSON', () => new HttpResponse('ok', { status: 200 })],
    ['a network failure', () => HttpResponse.error()],
  ])('keeps the screen after %s', async (_case, resolver) => {
    answerPost('/api/update_username', resolver);
    const user = renderPanel();
    await user.click(button('Update Username'));
    await user.type(field('New Username'), 'X');
    await user.click(button('SAVE CHANGES'));

    await waitFor(() => expect(window.alert).toHaveBeenCalledWith('Failed to update username. Try again.'));
    expect(console.error).toHaveBeenCalledWith('Error updating username:', expect.anything());
    expect(field('New Username')).toHaveValue('AdaX');
    expect(button('SAVE CHANGES')).toBeEnabled();
    expect(cookieJar()).toEqual({});
  });
});

describe('email screen', () => {
  async function openEmail(user: ReturnType<typeof userEvent.setup>, address: string) {
    await user.click(button('Update Email'));
    if (address) await user.type(field('New Email Address'), address);
  }

  it.each([
    ['', true],
    ['ada@example.com', true],
    ['new@example.com', false],
  ])('with %j the send button is disabled: %s', async (address, disabled) => {
    const user = renderPanel();
    await openEmail(user, address);
    expect(button('SEND VERIFICATION CODE')).toHaveProperty('disabled', disabled);
  });

  it('refuses an address without "@" before any request', async () => {
    const user = renderPanel();
    await openEmail(user, 'new.example.com');
    await user.click(button('SEND VERIFICATION CODE'));
    expect(window.alert).toHaveBeenCalledWith('Invalid email');
    expect(sent).toEqual([]);
  });

  it('names an address that is already linked until it is edited', async () => {
    answerPost('/api/confirm_email', () => HttpResponse.json({ ErrorCode: 48 }, { status: 400 }));
    const user = renderPanel();
    await openEmail(user, 'taken@example.com');
    await user.click(button('SEND VERIFICATION CODE'));

    expect(await screen.findByText('The email taken@example.com is already linked to an account.')).toBeInTheDocument();
    expect(window.alert).not.toHaveBeenCalled();
    await user.type(field('New Email Address'), 'x');
    expect(screen.queryByText(/is already linked/)).not.toBeInTheDocument();
  });

  it.each([
    ['another refusal', () => HttpResponse.json({ ErrorCode: 12 }, { status: 400 }), 'Failed to send verification request.'],
    ['a refusal that is not JSON', () => new HttpResponse('no', { status: 500 }), 'Failed to send verification request.'],
    ['a network failure', () => HttpResponse.error(), 'Failed to send verification request.'],
    ['a success that is not a JSON object', () => HttpResponse.json([]), 'Failed to send verification request.'],
  ])('stays on the input step after %s', async (_case, resolver, message) => {
    answerPost('/api/confirm_email', resolver);
    const user = renderPanel();
    await openEmail(user, 'new@example.com');
    await user.click(button('SEND VERIFICATION CODE'));

    await waitFor(() => expect(window.alert).toHaveBeenCalledWith(message));
    expect(field('New Email Address')).toHaveValue('new@example.com');
  });

  it('verifies the code as text and then saves the address', async () => {
    answerPost('/api/confirm_email', () => HttpResponse.json({ Code: 42017 }));
    answerPost('/api/update_email', () => new HttpResponse(null, { status: 204 }));
    const user = renderPanel();
    await openEmail(user, 'new@example.com');
    await user.click(button('SEND VERIFICATION CODE'));

    expect(await screen.findByText('Code sent to:')).toBeInTheDocument();
    expect(button('VERIFY & UPDATE')).toBeDisabled();
    await user.type(field('6-Digit Code'), '042017');
    await user.click(button('VERIFY & UPDATE'));
    expect(window.alert).toHaveBeenCalledWith('Invalid verification code.');
    expect(sent.map((request) => request.path)).toEqual(['/api/confirm_email']);

    await user.clear(field('6-Digit Code'));
    await user.type(field('6-Digit Code'), '42017');
    await user.click(button('VERIFY & UPDATE'));
    expect(await screen.findByRole('button', { name: 'Update Email' })).toBeInTheDocument();
    expect(sent).toEqual([
      { path: '/api/confirm_email', headers: { fw: 'yes', 'account-id': 'acc-1', 'to-email': 'new@example.com' } },
      { path: '/api/update_email', headers: { fw: 'yes', 'account-id': 'acc-1', 'new-email': 'new@example.com', 'email-code': '42017' } },
    ]);
    expect(cookieJar()).toEqual({ email: 'new@example.com' });
  });

  it('leaves the verdict to the service when the answer carries no code', async () => {
    answerPost('/api/confirm_email', () => HttpResponse.json({ Message: 'A code was sent to the address.' }));
    answerPost('/api/update_email', ({ request }) =>
      request.headers.get('email-code') === '314159'
        ? HttpResponse.json({})
        : HttpResponse.json({ Message: 'Invalid verification code.', ErrorCode: 49 }, { status: 403 }),
    );
    const user = renderPanel();
    await openEmail(user, 'new@example.com');
    await user.click(button('SEND VERIFICATION CODE'));

    await user.type(await screen.findByLabelText('6-Digit Code'), '000000');
    await user.click(button('VERIFY & UPDATE'));
    await waitFor(() => expect(window.alert).toHaveBeenCalledWith('Invalid verification code.'));
    expect(screen.getByText('Code sent to:')).toBeInTheDocument();
    expect(cookieJar()).toEqual({});

    await user.clear(field('6-Digit Code'));
    await user.type(field('6-Digit Code'), '314159');
    await user.click(button('VERIFY & UPDATE'));
    expect(await screen.findByRole('button', { name: 'Update Email' })).toBeInTheDocument();
    expect(sent.filter((request) => request.path === '/api/update_email').map((request) => request.headers['email-code'])).toEqual(['000000', '314159']);
    expect(cookieJar()).toEqual({ email: 'new@example.com' });
  });

  it.each([
    ['a refusal', () => new HttpResponse(null, { status: 500 }), 'Failed to update email on server.'],
    ['an address taken meanwhile', () => HttpResponse.json({ ErrorCode: 48 }, { status: 409 }), 'Failed to update email on server.'],
    ['a network failure', () => HttpResponse.error(), 'Connection error.'],
  ])('keeps the verify step after %s', async (_case, resolver, message) => {
    answerPost('/api/confirm_email', () => HttpResponse.json({ Code: '111111' }));
    answerPost('/api/update_email', resolver);
    const user = renderPanel();
    await openEmail(user, 'new@example.com');
    await user.click(button('SEND VERIFICATION CODE'));
    await user.type(await screen.findByLabelText('6-Digit Code'), '111111');
    await user.click(button('VERIFY & UPDATE'));

    await waitFor(() => expect(window.alert).toHaveBeenCalledWith(message));
    expect(field('6-Digit Code')).toHaveValue('111111');
    expect(cookieJar()).toEqual({});
  });

  it('goes back to the input step with the address kept', async () => {
    answerPost('/api/confirm_email', () => HttpResponse.json({ Code: '111111' }));
    const user = renderPanel();
    await openEmail(user, 'new@example.com');
    await user.click(button('SEND VERIFICATION CODE'));
    await user.click(await screen.findByRole('button', { name: 'Use a different email' }));
    expect(field('New Email Address')).toHaveValue('new@example.com');
  });
});

describe('password screen', () => {
  async function fill(user: ReturnType<typeof userEvent.setup>, current: string, next: string, confirmation: string) {
    await user.click(button('Update Password'));
    if (current) await user.type(field('Current Password'), current);
    if (next) await user.type(field('New Password'), next);
    if (confirmation) await user.type(field('Confirm New Password'), confirmation);
  }

  it.each([
    ['', 'new', 'new'],
    ['old', '', 'new'],
    ['old', 'new', ''],
  ])('stays disabled with an empty field (%j, %j, %j)', async (current, next, confirmation) => {
    const user = renderPanel();
    await fill(user, current, next, confirmation);
    expect(button('UPDATE PASSWORD')).toBeDisabled();
  });

  it.each([
    ['old', 'new1', 'new2', 'New passwords do not match'],
    ['same', 'same', 'same', 'New password cannot be the same as your current password.'],
  ])('refuses (%j, %j, %j) without a request', async (current, next, confirmation, message) => {
    const user = renderPanel();
    await fill(user, current, next, confirmation);
    await user.click(button('UPDATE PASSWORD'));
    expect(window.alert).toHaveBeenCalledWith(message);
    expect(sent).toEqual([]);
  });

  it('sends the change and returns to the main screen', async () => {
    answerPost('/api/update_password', () => HttpResponse.json({}));
    const user = renderPanel();
    await fill(user, 'old', 'new', 'new');
    await user.click(button('UPDATE PASSWORD'));
    expect(await screen.findByRole('button', { name: 'Update Password' })).toBeInTheDocument();
    expect(sent).toEqual([
      {
        path: '/api/update_password',
        headers: { fw: 'yes', 'account-id': 'acc-1', 'old-password': 'old', 'new-password': 'new' },
      },
    ]);
  });

  it.each([
    ['a refusal', () => new HttpResponse(null, { status: 401 })],
    ['a network failure', () => HttpResponse.error()],
  ])('keeps the fields after %s', async (_case, resolver) => {
    answerPost('/api/update_password', resolver);
    const user = renderPanel();
    await fill(user, 'old', 'new', 'new');
    await user.click(button('UPDATE PASSWORD'));
    await waitFor(() => expect(window.alert).toHaveBeenCalledWith('Failed to update password. Try again.'));
    expect(console.error).toHaveBeenCalledWith('Error updating password:', expect.anything());
    expect(field('Current Password')).toHaveValue('old');
  });
});

describe('shared documents screen', () => {
  it('shows the empty box without shared documents', async () => {
    const user = renderPanel();
    await user.click(button('Manage Shared Documents'));
    expect(screen.getByText('No shared documents active')).toBeInTheDocument();
  });

  it('lists the shares with their links and revokes one when the service agrees', async () => {
    localStorage.setItem(
      'shared_documents',
      JSON.stringify([
        { id: 's-1', title: 'Plan' },
        { id: 's-2', title: 'Notes' },
      ]),
    );
    answerPost('/api/delete_share_id', () => new HttpResponse(null, { status: 200 }));
    const user = renderPanel();
    await user.click(button('Manage Shared Documents'));

    const plan = screen.getByText('Plan').closest('li') as HTMLElement;
    expect(within(plan).getByText('ID: s-1')).toBeInTheDocument();
    const link = within(plan).getByRole('link');
    expect(link).toHaveAttribute('href', 'https://zandel.velmora.com/zandel/share_doc/s-1');
    expect(link).toHaveAttribute('target', '_blank');
    expect(link).toHaveAttribute('rel', 'noopener noreferrer');

    await user.click(within(plan).getByRole('button', { name: 'Revoke Plan' }));
    await waitFor(() => expect(screen.queryByText('Plan')).not.toBeInTheDocument());
    expect(screen.getByText('Notes')).toBeInTheDocument();
    expect(sent).toEqual([{ path: '/api/delete_share_id', headers: { fw: 'yes', 'share-id': 's-1' } }]);
  });
});

describe('account deletion', () => {
  function seedSignedIn() {
    localStorage.setItem('logged_in', 'true');
    localStorage.setItem('account_id', 'acc-1');
    localStorage.setItem('username', 'Ada');
    localStorage.setItem('email', 'ada@example.com');
    for (const cookie of ['logged_in=true', 'account_id=acc-1', 'username=Ada', 'email=ada@example.com']) {
      document.cookie = cookie + '; path=/';
    }
  }

  it('deletes the account, its cookies and the session, then loads /login afresh', async () => {
    seedSignedIn();
    answerPost('/api/delete_account', () => HttpResponse.json({}));
    const user = renderPanel();
    await user.click(button('Delete Account'));
    expect(screen.getByText(/all of your data will promptly be deleted/)).toBeInTheDocument();
    await user.click(button('Yes'));

    await waitFor(() => expect(loadPageAfresh).toHaveBeenCalledWith('/login'));
    expect(sent).toEqual([{ path: '/api/delete_account', headers: { fw: 'yes', 'account-id': 'acc-1' } }]);
    expect(cookieJar()).toEqual({});
    expect(localStorage.getItem('logged_in')).toBe('false');
    for (const key of ['account_id', 'username', 'email']) expect(localStorage.getItem(key)).toBeNull();
  });

  it.each([
    ['a refusal', () => new HttpResponse(null, { status: 500 }), 'Something went wrong deleting your account.'],
    ['a network failure', () => HttpResponse.error(), 'Failed to fetch'],
  ])('keeps everything after %s', async (_case, resolver, message) => {
    seedSignedIn();
    answerPost('/api/delete_account', resolver);
    const user = renderPanel();
    await user.click(button('Delete Account'));
    await user.click(button('Yes'));

    await waitFor(() => expect(window.alert).toHaveBeenCalledWith(message));
    expect(screen.getByRole('dialog', { name: 'Delete Account' })).toBeInTheDocument();
    expect(button('Yes')).toBeEnabled();
    expect(loadPageAfresh).not.toHaveBeenCalled();
    expect(localStorage.getItem('logged_in')).toBe('true');
    expect(cookieJar()).toMatchObject({ username: 'Ada', account_id: 'acc-1' });
  });

  it('closes the confirmation on "No"', async () => {
    const user = renderPanel();
    await user.click(button('Delete Account'));
    await user.click(button('No'));
    expect(screen.queryByRole('dialog', { name: 'Delete Account' })).not.toBeInTheDocument();
    expect(sent).toEqual([]);
  });
});
