import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import SignupPage from './SignupPage';
import { fakeService, json, networkError, renderScreen, status, stubHost } from '../test/screenTestKit';

interface SignupFields {
  username: string;
  email: string;
  password: string;
  confirm: string;
}

const complete: SignupFields = { username: 'jdoe', email: 'jdoe@example.com', password: 'password', confirm: 'password' };

async function fillForm(fields: SignupFields) {
  const user = userEvent.setup();
  renderScreen('/signup', <SignupPage />);
  const typed: [string, string][] = [
    ['Username', fields.username],
    ['Email', fields.email],
    ['Password', fields.password],
    ['Confirm Password', fields.confirm],
  ];
  for (const [label, text] of typed) {
    if (text) await user.type(screen.getByLabelText(label), text);
  }
  return user;
}

describe('signup form', () => {
  it.each([
    [{ ...complete, username: '' }, 'Please fill out this field.'],
    [{ ...complete, email: '' }, 'Please fill out this field.'],
    [{ ...complete, email: 'jdoe@example' }, 'Please provide a valid email'],
    [{ ...complete, password: '', confirm: '' }, 'Please fill out this field.'],
    [{ ...complete, password: 'short77', confirm: 'short77' }, 'Password must be 8+ characters'],
    [{ ...complete, confirm: '' }, 'Please fill out this field'],
    [{ ...complete, confirm: 'passwore' }, 'Passwords do not match'],
  ])('%j shows %j and sends nothing', async (fields, message) => {
    const requests = fakeService({});
    const user = await fillForm(fields);
    await user.click(screen.getByRole('button', { name: 'Sign Up' }));
    expect(screen.getByText(message)).toBeInTheDocument();
    expect(requests).toEqual([]);
  });

  it('sends exactly the sign-up headers, then confirms with fw, account-id and uic after one wrong code', async () => {
    let codeAccepted = false;
    const requests = fakeService({
      'POST /api/csu': json({ Message: 'NEW-7' }),
      'POST /api/csu2': () => {
        const answer = codeAccepted ? status(200) : status(400);
        codeAccepted = true;
        return answer();
      },
    });
    const user = await fillForm({ ...complete, username: ' jdoe ' });
    await user.click(screen.getByRole('button', { name: 'Sign Up' }));

    expect(await screen.findByText('A code was sent to jdoe@example.com')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Confirm Email' })).toBeInTheDocument();
    expect(screen.getByLabelText('Confirmation Code')).toHaveValue('');
    expect(screen.queryByRole('button', { name: 'Google' })).not.toBeInTheDocument();

    await user.type(screen.getByLabelText('Confirmation Code'), '111111');
    await user.click(screen.getByRole('button', { name: 'Confirm' }));
    expect(await screen.findByText('Invalid code. Try again.')).toBeInTheDocument();
    expect(localStorage.getItem('logged_in')).toBeNull();

    await user.clear(screen.getByLabelText('Confirmation Code'));
    await user.type(screen.getByLabelText('Confirmation Code'), '222222');
    await user.click(screen.getByRole('button', { name: 'Confirm' }));
    expect(await screen.findByText('root page reached by PUSH at /')).toBeInTheDocument();

    expect(requests.map(({ path, headers }) => ({ path, headers }))).toEqual([
      {
        path: '/api/csu',
        headers: {
          fw: 'yes',
          // fetch strips the spaces around a header value itself.
          'n-un': 'jdoe',
          'n-pw': 'password',
          'n-em': 'jdoe@example.com',
          'n-cip': '0.0.0.0',
          sm: 'web',
          'user-id': '',
          'device-id': '',
        },
      },
      { path: '/api/csu2', headers: { fw: 'yes', 'account-id': 'NEW-7', uic: '111111' } },
      { path: '/api/csu2', headers: { fw: 'yes', 'account-id': 'NEW-7', uic: '222222' } },
    ]);
    expect({ ...localStorage }).toEqual({
      logged_in: 'true',
      account_id: 'NEW-7',
      username: ' jdoe ',
      email: 'jdoe@example.com',
    });
  });

  it.each([
    ['a refusal', status(409), 'Something went wrong signing you up. Try again.'],
    ['a failed request', networkError(), 'Something went wrong. Try again.'],
    ['an answer without Message', json({}), 'Something went wrong. Try again.'],
  ])('stays on the form with the general message after %s', async (_case, answer, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    fakeService({ 'POST /api/csu': answer });
    const user = await fillForm(complete);
    await user.click(screen.getByRole('button', { name: 'Sign Up' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(screen.getByRole('button', { name: 'Sign Up' })).toBeEnabled();
  });

  it('disables Sign Up and Google while the sign-up runs', async () => {
    fakeService({ 'POST /api/csu': () => new Promise<Response>(() => {}) as unknown as Response });
    const user = await fillForm(complete);
    await user.click(screen.getByRole('button', { name: 'Sign Up' }));
    expect(await screen.findByRole('button', { name: 'Processing...' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Google' })).toBeDisabled();
  });

  it('does nothing when Enter is pressed in a field', async () => {
    const requests = fakeService({});
    const user = await fillForm(complete);
    await user.type(screen.getByLabelText('Confirm Password'), '{Enter}');
    expect(requests).toEqual([]);
    expect(screen.getByRole('heading', { name: 'Create Account' })).toBeInTheDocument();
  });

  it('runs the Google flow and shows its messages as the general message', async () => {
    const host = stubHost();
    host.failCommand('plugin:oauth|start', 'port 3000 is in use');
    vi.spyOn(window, 'alert').mockImplementation(() => {});
    const user = userEvent.setup();
    renderScreen('/signup', <SignupPage />);
    await user.click(screen.getByRole('button', { name: 'Google' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Could not start Google login.');
  });
});

describe('signup when already signed in', () => {
  it('goes to / for exactly "true"', async () => {
    localStorage.setItem('logged_in', 'true');
    renderScreen('/signup', <SignupPage />);
    expect(await screen.findByText('root page reached by PUSH at /')).toBeInTheDocument();
  });

  it.each(['false', 'yes'])('shows the form for %j', (flag) => {
    localStorage.setItem('logged_in', flag);
    renderScreen('/signup', <SignupPage />);
    expect(screen.getByRole('heading', { name: 'Create Account' })).toBeInTheDocument();
  });
});
