import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import LoginPage from './LoginPage';
import { fakeService, json, networkError, renderScreen, status, stubHost } from '../test/screenTestKit';

const account = { AccountID: 'ACC-1', Username: 'ada', Email: 'ada@example.com' };
const storedSession = { logged_in: 'true', account_id: 'ACC-1', username: 'ada', email: 'ada@example.com' };

function renderLogin() {
  return renderScreen('/login', <LoginPage />);
}

async function fillEmailMode(email: string, password: string) {
  const user = userEvent.setup();
  renderLogin();
  if (email) await user.type(screen.getByLabelText('Email'), email);
  if (password) await user.type(screen.getByLabelText('Password'), password);
  return user;
}

beforeEach(() => {
  vi.spyOn(window, 'alert').mockImplementation(() => {});
});

describe('login with email and password', () => {
  it('sends exactly the login headers, stores the session and goes to /', async () => {
    const requests = fakeService({ 'POST /api/login': json(account) });
    const user = await fillEmailMode('ada@example.com', 'pässword 1');
    await user.click(screen.getByRole('button', { name: 'Log In' }));

    expect(await screen.findByText('root page reached by PUSH at /')).toBeInTheDocument();
    expect(requests).toEqual([
      {
        method: 'POST',
        path: '/api/login',
        headers: { 'content-type': 'application/json', fw: 'yes', sm: 'web', un: 'ada@example.com', pw: 'pässword 1' },
        body: '',
      },
    ]);
    expect({ ...localStorage }).toMatchObject(storedSession);
  });

  it.each([
    ['', '', 'Field cannot be empty'],
    ['ada@example', 'password1', 'Please enter a valid email address.'],
    ['ada@example.com', '', 'Field cannot be empty.'],
    ['ada@example.com', 'seven77', 'Password has to be 8 or more characters'],
  ])('email %j and password %j show %j and send nothing', async (email, password, message) => {
    const requests = fakeService({});
    const user = await fillEmailMode(email, password);
    await user.click(screen.getByRole('button', { name: 'Log In' }));
    expect(screen.getByText(message)).toBeInTheDocument();
    expect(requests).toEqual([]);
  });

  it.each([
    ['a refusal', status(401), 'Incorrect username or password.', false],
    ['a failed request', networkError(), 'Something went wrong. Try again.', true],
    ['a success without the account members', json({ Message: 'ok' }), 'Something went wrong. Try again.', true],
  ])('shows the general message after %s', async (_case, answer, message, alerted) => {
    fakeService({ 'POST /api/login': answer });
    const user = await fillEmailMode('ada@example.com', 'password1');
    await user.click(screen.getByRole('button', { name: 'Log In' }));

    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(screen.getByRole('button', { name: 'Log In' })).toBeEnabled();
    expect(window.alert).toHaveBeenCalledTimes(alerted ? 1 : 0);
    expect(localStorage.getItem('logged_in')).toBeNull();
  });

  it('shows "Logging In..." on a disabled button while the request runs', async () => {
    fakeService({ 'POST /api/login': () => new Promise<Response>(() => {}) as unknown as Response });
    const user = await fillEmailMode('ada@example.com', 'password1');
    await user.click(screen.getByRole('button', { name: 'Log In' }));
    expect(await screen.findByRole('button', { name: 'Logging In...' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Google' })).toBeEnabled();
  });

  it('does nothing when Enter is pressed in a field', async () => {
    const requests = fakeService({});
    const user = await fillEmailMode('', '');
    await user.type(screen.getByLabelText('Email'), 'x{Enter}');
    await user.type(screen.getByLabelText('Password'), '{Enter}');
    expect(requests).toEqual([]);
    expect(screen.queryByText('Field cannot be empty')).not.toBeInTheDocument();
  });
});

describe('login with the account ID', () => {
  async function logInWithAccountId(accountId: string) {
    const user = userEvent.setup();
    renderLogin();
    await user.click(screen.getByRole('button', { name: 'Use Account ID' }));
    if (accountId) await user.type(screen.getByLabelText('Account ID'), accountId);
    await user.click(screen.getByRole('button', { name: 'Log In' }));
    return user;
  }

  it('warms the service up, looks the identifier up with exactly fw and account-id, and signs in', async () => {
    const requests = fakeService({
      'GET /api/test67': status(500),
      'GET /api/does_account_id_exist': json({ Username: 'ada', Email: 'ada@example.com' }),
    });
    await logInWithAccountId('ACC-1');

    expect(await screen.findByText('root page reached by PUSH at /')).toBeInTheDocument();
    expect(requests.map(({ method, path, headers }) => ({ method, path, headers }))).toEqual([
      { method: 'GET', path: '/api/test67', headers: {} },
      { method: 'GET', path: '/api/does_account_id_exist', headers: { fw: 'yes', 'account-id': 'ACC-1' } },
    ]);
    expect({ ...localStorage }).toMatchObject(storedSession);
  });

  it('shows "No account found with this Account ID." for an unknown identifier and stores nothing', async () => {
    fakeService({ 'GET /api/test67': status(200), 'GET /api/does_account_id_exist': status(404) });
    await logInWithAccountId('NOPE');
    expect(await screen.findByRole('alert')).toHaveTextContent('No account found with this Account ID.');
    expect(localStorage.length).toBe(0);
  });

  it('does not look up when the warm-up cannot be sent', async () => {
    const requests = fakeService({ 'GET /api/test67': networkError() });
    await logInWithAccountId('ACC-1');
    expect(await screen.findByRole('alert')).toHaveTextContent('Something went wrong. Try again.');
    expect(window.alert).toHaveBeenCalledTimes(1);
    expect(requests.map((request) => request.path)).toEqual(['/api/test67']);
  });

  it('asks for an identifier but takes a space as one', async () => {
    const requests = fakeService({ 'GET /api/test67': status(200), 'GET /api/does_account_id_exist': status(404) });
    const user = await logInWithAccountId('');
    expect(screen.getByText('Field cannot be empty')).toBeInTheDocument();
    expect(requests).toEqual([]);

    await user.type(screen.getByLabelText('Account ID'), ' ');
    await user.click(screen.getByRole('button', { name: 'Log In' }));
    await screen.findByRole('alert');
    // fetch itself strips surrounding whitespace from header values, so only the lookup shows.
    expect(requests.map((request) => request.path)).toEqual(['/api/test67', '/api/does_account_id_exist']);
  });

  it('keeps the typed texts and the messages when the mode changes', async () => {
    fakeService({});
    const user = await fillEmailMode('ada@example', '');
    await user.click(screen.getByRole('button', { name: 'Log In' }));
    await user.click(screen.getByRole('button', { name: 'Use Account ID' }));
    expect(screen.getByText('Enter your Account ID to access Zandel')).toBeInTheDocument();
    await user.type(screen.getByLabelText('Account ID'), 'ACC');
    await user.click(screen.getByRole('button', { name: 'Use Email & Password' }));

    expect(screen.getByLabelText('Email')).toHaveValue('ada@example');
    expect(screen.getByText('Please enter a valid email address.')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Use Account ID' }));
    expect(screen.getByLabelText('Account ID')).toHaveValue('ACC');
  });

  it('opens the "Locate Account ID" dialog and closes it with "Got it" or the backdrop', async () => {
    const user = userEvent.setup();
    renderLogin();
    await user.click(screen.getByRole('button', { name: 'Use Account ID' }));
    await user.click(screen.getByRole('button', { name: 'Where to find Account ID?' }));
    const dialog = screen.getByRole('dialog', { name: 'Locate Account ID' });
    expect(dialog).toHaveTextContent('In the iOS app, tap your Profile Picture.');
    await user.click(screen.getByRole('button', { name: 'Got it' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Where to find Account ID?' }));
    const backdrop = screen.getByRole('dialog').previousElementSibling as HTMLElement;
    await user.click(backdrop);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });
});

describe('login with Google', () => {
  it('signs in with the code of a redirect that brings back the state', async () => {
    const host = stubHost();
    const requests = fakeService({ 'POST /api/login_with_google2': json(account) });
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    const user = userEvent.setup();
    renderLogin();
    await user.click(screen.getByRole('button', { name: 'Google' }));
    await waitFor(() => expect(host.calls.map((call) => call.cmd)).toEqual(['plugin:oauth|start', 'plugin:shell|open']));
    expect(host.calls[0].args).toEqual({ config: { ports: [3000] } });

    host.emitRedirect(`http://localhost:3000/?code=c0de&state=${host.lastState()}`);
    expect(await screen.findByText('root page reached by PUSH at /')).toBeInTheDocument();
    expect(requests).toEqual([
      {
        method: 'POST',
        path: '/api/login_with_google2',
        headers: { 'content-type': 'application/json', fw: 'yes', sm: 'web' },
        body: '{"google_auth_code":"c0de"}',
      },
    ]);
    expect({ ...localStorage }).toMatchObject(storedSession);
    expect(log).toHaveBeenCalledWith('OAuth redirect received:', 'http://localhost:3000/?code=***&state=***');
  });

  it('keeps one redirect handler however often the button is pressed', async () => {
    const host = stubHost();
    const requests = fakeService({ 'POST /api/login_with_google2': json(account) });
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const user = userEvent.setup();
    renderLogin();
    await user.click(screen.getByRole('button', { name: 'Google' }));
    await user.click(screen.getByRole('button', { name: 'Google' }));
    await waitFor(() => expect(host.calls.filter((call) => call.cmd === 'plugin:shell|open')).toHaveLength(2));

    expect(host.handlers).toHaveLength(1);
    host.emitRedirect(`http://localhost:3000/?code=c0de&state=${host.lastState()}`);
    await screen.findByText('root page reached by PUSH at /');
    expect(requests).toHaveLength(1);
  });

  it.each([
    ['a wrong state', () => 'http://localhost:3000/?code=c0de&state=forged'],
    ['an error redirect', (state: string | null) => `http://localhost:3000/?error=access_denied&state=${state}`],
  ])('shows "Invalid OAuth redirect." for %s and sends nothing', async (_case, redirect) => {
    const host = stubHost();
    const requests = fakeService({});
    vi.spyOn(console, 'log').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const user = userEvent.setup();
    renderLogin();
    await user.click(screen.getByRole('button', { name: 'Google' }));
    await waitFor(() => expect(host.lastState()).not.toBeNull());

    host.emitRedirect(redirect(host.lastState()));
    expect(await screen.findByRole('alert')).toHaveTextContent('Invalid OAuth redirect.');
    expect(requests).toEqual([]);
  });

  it('shows "Could not start Google login." when the listener cannot start', async () => {
    const host = stubHost();
    host.failCommand('plugin:oauth|start', 'port 3000 is in use');
    const user = userEvent.setup();
    renderLogin();
    await user.click(screen.getByRole('button', { name: 'Google' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Could not start Google login.');
    expect(window.alert).toHaveBeenCalledWith('port 3000 is in use');
  });

  it.each([
    ['a refusal', status(500), 'Backend login failed'],
    ['a failed request', networkError(), 'Failed to fetch'],
  ])('shows "Login failed after redirect." after %s of the code', async (_case, answer, alertText) => {
    const host = stubHost();
    fakeService({ 'POST /api/login_with_google2': answer });
    vi.spyOn(console, 'log').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const user = userEvent.setup();
    renderLogin();
    await user.click(screen.getByRole('button', { name: 'Google' }));
    await waitFor(() => expect(host.lastState()).not.toBeNull());
    host.emitRedirect(`http://localhost:3000/?code=c0de&state=${host.lastState()}`);

    expect(await screen.findByRole('alert')).toHaveTextContent('Login failed after redirect.');
    expect(vi.mocked(window.alert).mock.calls[0][0]).toMatch(alertText);
  });
});

it('sends a signed-in visitor straight to /, replacing the history entry', async () => {
  localStorage.setItem('logged_in', 'yes');
  renderLogin();
  expect(await screen.findByText('root page reached by REPLACE at /')).toBeInTheDocument();
});
