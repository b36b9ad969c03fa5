import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { settings } from '../foundation/platform';
import { KEY_MASK } from './developerKey';
import { APP, FRONTEND, KEY, becomeDeveloper, deferred, fakePlatformService, renderPlatform } from './test/platformTestKit';

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const CONSOLE_HEADERS = { 'content-type': 'application/json', 'developer-api': KEY };

let alerts: MockInstance<typeof window.alert>;
let errors: MockInstance<typeof console.error>;

beforeEach(() => {
  alerts = vi.spyOn(window, 'alert').mockImplementation(() => {});
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  // The key is a credential: no console line may hold it.
  for (const call of errors.mock.calls) expect(call.map(String).join(' ')).not.toContain(KEY);
});

const button = (name: string | RegExp) => screen.getByRole('button', { name });

async function openDeveloperView() {
  await userEvent.click(button(/Developer/));
}

describe('landing and header', () => {
  it('offers the two interfaces; the back button leaves from landing and returns to it elsewhere', async () => {
    fakePlatformService();
    const { onBack } = renderPlatform();
    expect(screen.getByText('Select an interface')).toBeInTheDocument();
    await openDeveloperView();
    expect(screen.getByText('Developer Access')).toBeInTheDocument();
    await userEvent.click(button('Back'));
    expect(onBack).not.toHaveBeenCalled();
    expect(screen.getByText('Select an interface')).toBeInTheDocument();
    await userEvent.click(button('Back'));
    expect(onBack).toHaveBeenCalledTimes(1);
  });
});

describe('registration', () => {
  it('sends only fw and the JSON as text, then writes the cookies and loads the console with the new key', async () => {
    const service = fakePlatformService();
    renderPlatform('acc-42');
    await openDeveloperView();
    await userEvent.click(button('Initialize Account'));

    await screen.findByText('My Applications');
    const [register] = service.to('/api/zandel_apps/register_developer');
    // No content-type of ours: the engine labels a text body itself.
    expect(register.headers).toEqual({ fw: 'yes', 'content-type': 'text/plain;charset=UTF-8' });
    const body = JSON.parse(register.body) as { developer_api_key: string; developer_account_id: string };
    expect(Object.keys(body)).toEqual(['developer_api_key', 'developer_account_id']);
    expect(body.developer_api_key).toMatch(UUID_V4);
    expect(body.developer_account_id).toBe('acc-42');
    expect(document.cookie).toContain(`is_developer=true`);
    expect(document.cookie).toContain(`developer_api=${body.developer_api_key}`);
    const [backends] = service.to('/api/zandel_apps/get_developers_backends');
    expect(backends.headers).toEqual({ 'content-type': 'application/json', 'developer-api': body.developer_api_key });
  });

  it('shows "Initializing..." while it runs and, when refused, logs it, writes nothing and keeps the card', async () => {
    const answer = deferred<{ status: number }>();
    fakePlatformService({ '/api/zandel_apps/register_developer': () => answer.promise });
    renderPlatform();
    await openDeveloperView();
    await userEvent.click(button('Initialize Account'));
    expect(await screen.findByText('Initializing...')).toBeInTheDocument();
    expect(screen.getByText('Initializing...').closest('button')).toBeDisabled();
    answer.resolve({ status: 500 });
    await screen.findByRole('button', { name: 'Initialize Account' });
    expect(errors).toHaveBeenCalledWith('Registration failed:', 'Server rejected registration');
    expect(document.cookie).not.toContain('is_developer');
    expect(screen.getByText('Developer Access')).toBeInTheDocument();
  });

  it('logs a lost connection without the new key', async () => {
    fakePlatformService({ '/api/zandel_apps/register_developer': () => 'network-error' });
    renderPlatform();
    await openDeveloperView();
    await userEvent.click(button('Initialize Account'));
    await waitFor(() => expect(errors).toHaveBeenCalled());
    expect(errors.mock.calls[0][0]).toBe('Registration failed:');
    expect(String(errors.mock.calls[0][1])).not.toMatch(UUID_V4);
    expect(document.cookie).toBe('');
  });
});

describe('sign-in with a key', () => {
  async function typeKey(key: string) {
    await openDeveloperView();
    await userEvent.click(button('Have a developer API?'));
    await userEvent.type(screen.getByLabelText('Developer API Key'), key);
  }

  it('checks the key exactly as typed with only Content-Type, and stores it as typed', async () => {
    const service = fakePlatformService();
    renderPlatform();
    await typeKey(`  ${KEY} `);
    await userEvent.click(button('Authenticate'));
    await screen.findByText('My Applications');
    const [check] = service.to('/api/zandel_apps/developer_api_exists');
    expect(check.headers).toEqual({ 'content-type': 'application/json' });
    expect(check.body).toBe(JSON.stringify({ developer_api_key: `  ${KEY} ` }));
    // Header values lose their surrounding spaces on the way (the engine trims them).
    expect(service.to('/api/zandel_apps/get_developers_backends')[0].headers['developer-api']).toBe(KEY);
    // The cookie keeps the spaces (encoded at its ends).
    expect(document.cookie).toContain('developer_api=%20%20');
  });

  it('says which failure happened and keeps the typed key; spaces only send nothing', async () => {
    let answer: 'refused' | 'network-error' = 'refused';
    const service = fakePlatformService({
      '/api/zandel_apps/developer_api_exists': () => (answer === 'refused' ? { status: 404 } : 'network-error'),
    });
    renderPlatform();
    await typeKey('   ');
    expect(button('Authenticate')).toBeEnabled();
    await userEvent.click(button('Authenticate'));
    expect(service.seen).toHaveLength(0);

    await userEvent.type(screen.getByLabelText('Developer API Key'), KEY);
    await userEvent.click(button('Authenticate'));
    expect(await screen.findByRole('alert')).toHaveTextContent('Developer API not recognized');
    expect(screen.getByLabelText('Developer API Key')).toHaveValue(`   ${KEY}`);

    answer = 'network-error';
    await userEvent.click(button('Authenticate'));
    await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent('Connection to server failed'));
    expect(document.cookie).toBe('');
    await userEvent.click(button('Back to registration'));
    expect(screen.getByText('Developer Access')).toBeInTheDocument();
  });
});

describe('console', () => {
  const answersWith = (backends: unknown[], frontends: unknown[] | null) => ({
    '/api/zandel_apps/get_developers_backends': () => ({ json: { Backends: backends } }),
    '/api/zandel_apps/get_developers_frontends': () => (frontends === null ? { status: 500 } : { json: { Frontends: frontends } }),
  });

  it('sends both list requests at once, waits for both, and lists apps with their badges and chips', async () => {
    const backendsAnswer = deferred<{ json: unknown }>();
    const service = fakePlatformService({
      '/api/zandel_apps/get_developers_backends': () => backendsAnswer.promise as Promise<{ json: never }>,
      '/api/zandel_apps/get_developers_frontends': () => ({
        json: { Frontends: [{ ...FRONTEND, frontend_status: 'NOT_LIVE' }, { ...FRONTEND, app_name: 'weather', build_id: 'second' }] },
      }),
    });
    becomeDeveloper(KEY);
    renderPlatform();
    await openDeveloperView();
    expect(screen.getByText('Fetching Backends & Frontends...')).toBeInTheDocument();
    await waitFor(() => expect(service.seen.map((request) => request.path).sort()).toHaveLength(2));
    for (const request of service.seen) {
      expect(request.headers).toEqual(CONSOLE_HEADERS);
      expect(request.body).toBe('');
    }
    backendsAnswer.resolve({ json: { Backends: [APP, { ...APP, app_id: 'app-2', app_name: 'other', authorized: 'in_review', actions: undefined }] } });

    await userEvent.click(await screen.findByRole('button', { name: 'Pending/Dev' }));
    const rows = screen.getAllByRole('listitem');
    expect(rows).toHaveLength(2);
    // The first frontend of that name is attached: offline.
    expect(within(rows[0]).getByText('UI Available')).toBeInTheDocument();
    expect(within(rows[0]).getByText('Offline')).toBeInTheDocument();
    expect(within(rows[0]).getByText('1 Active')).toBeInTheDocument();
    expect(within(rows[1]).getByText('in_review')).toBeInTheDocument();
    expect(within(rows[1]).queryByText('UI Available')).toBeNull();
    expect(within(rows[1]).getByText('0 Active')).toBeInTheDocument();

    await userEvent.click(button('Active'));
    expect(screen.getByText('No applications found.')).toBeInTheDocument();
  });

  it('lists apps without frontends when only the frontends are refused, and keeps the list when the backends fail', async () => {
    let backendsStatus = 200;
    fakePlatformService({
      '/api/zandel_apps/get_developers_backends': () => (backendsStatus === 200 ? { json: { Backends: [APP] } } : { status: backendsStatus }),
      '/api/zandel_apps/get_developers_frontends': () => ({ status: 500 }),
    });
    becomeDeveloper(KEY);
    renderPlatform();
    await openDeveloperView();
    expect(await screen.findByText('weather')).toBeInTheDocument();
    expect(screen.queryByText('UI Available')).toBeNull();
    expect(console.warn).toHaveBeenCalledWith('Failed to fetch frontends');

    backendsStatus = 503;
    await userEvent.click(screen.getAllByRole('button', { name: 'Refresh List' })[0]);
    await waitFor(() => expect(errors).toHaveBeenCalledWith('Failed to fetch developer backends'));
    expect(await screen.findByText('weather')).toBeInTheDocument();
  });

  it('masks the key until revealed, copies it and reads "Copied" for two seconds', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      fakePlatformService(answersWith([], []));
      becomeDeveloper(KEY);
      renderPlatform();
      const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
      // After the setup, which puts a clipboard stub of its own in place.
      const writeText = vi.fn().mockResolvedValue(undefined);
      Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
      await user.click(button(/Developer/));
      await screen.findByText('Developer Credentials');
      expect(screen.getByTestId('developer-key')).toHaveTextContent(KEY_MASK);
      await user.click(button('Reveal Key'));
      expect(screen.getByTestId('developer-key')).toHaveTextContent(KEY);
      await user.click(button('Hide Key'));
      expect(screen.getByTestId('developer-key')).toHaveTextContent(KEY_MASK);
      await user.click(button('Copy'));
      expect(writeText).toHaveBeenCalledWith(KEY);
      expect(await screen.findByRole('button', { name: 'Copied' })).toBeInTheDocument();
      act(() => vi.advanceTimersByTime(1900));
      expect(button('Copied')).toBeInTheDocument();
      act(() => vi.advanceTimersByTime(200));
      expect(button('Copy')).toBeInTheDocument();
    } finally {
      vi.useRealTimers();
    }
  });

  it('with no key cookie shows the console with an empty key and loads nothing', async () => {
    const service = fakePlatformService();
    document.cookie = 'is_developer=false; path=/';
    renderPlatform();
    await openDeveloperView();
    await userEvent.click(button('Reveal Key'));
    expect(screen.getByTestId('developer-key')).toHaveTextContent(/^$/);
    expect(service.seen).toHaveLength(0);
  });
});

describe('one app in detail', () => {
  const denied = { ...APP, authorized: 'DENIED' };
  const deniedFrontend = { ...FRONTEND, authorized: 'FALSE', build_id: 'STAGING:9' };

  it('asks for both denial reasons and the messages with their exact bodies, and shows them', async () => {
    const service = fakePlatformService({
      '/api/zandel_apps/get_developers_backends': () => ({ json: { Backends: [denied] } }),
      '/api/zandel_apps/get_developers_frontends': () => ({ json: { Frontends: [deniedFrontend] } }),
      '/api/zandel_apps/reason_for_backend_denial': () => ({ json: { Reason: 'No description.' } }),
      '/api/zandel_apps/reason_for_frontend_denial': () => ({ json: { Reason: 'Broken layout.' } }),
      '/api/zandel_apps/get_communications': () => ({
        json: { Communications: [{ from: 'reviewer', message: 'Why?\nPlease fix.' }, { from: 'dev', message: 'Done' }] },
      }),
    });
    becomeDeveloper(KEY);
    renderPlatform();
    await openDeveloperView();
    await userEvent.click(await screen.findByRole('button', { name: 'Pending/Dev' }));
    await userEvent.click(await screen.findByRole('button', { name: /weather/ }));

    expect(await screen.findByText('No description.')).toBeInTheDocument();
    expect(await screen.findByText('Broken layout.')).toBeInTheDocument();
    expect(await screen.findByText('Developer (You)')).toBeInTheDocument();
    expect(screen.getByText(/Why\?/).textContent).toBe('Why?\nPlease fix.');
    expect(screen.getByText('Authorization Denied', { selector: '[data-chip]' })).toBeInTheDocument();

    const [backendReason] = service.to('/api/zandel_apps/reason_for_backend_denial');
    const [frontendReason] = service.to('/api/zandel_apps/reason_for_frontend_denial');
    const [communications] = service.to('/api/zandel_apps/get_communications');
    for (const request of [backendReason, frontendReason, communications]) expect(request.headers).toEqual(CONSOLE_HEADERS);
    expect(backendReason.body).toBe(JSON.stringify({ app_id: 'app-1', app_name: 'weather' }));
    expect(frontendReason.body).toBe(JSON.stringify({ build_id: 'STAGING:9', app_name: 'weather' }));
    expect(communications.body).toBe(JSON.stringify({ app_id: 'app-1' }));
    expect(screen.getByText('main.py (Read-Only)')).toBeInTheDocument();
  });

  it('asks no reason for a denial in lower case, and drops the messages of an app left before they came', async () => {
    const firstMessages = deferred<{ json: unknown }>();
    const service = fakePlatformService({
      '/api/zandel_apps/get_developers_backends': () => ({
        json: { Backends: [{ ...APP, authorized: 'denied', source_code: '' }, { ...APP, app_id: 'app-2', app_name: 'second' }] },
      }),
      '/api/zandel_apps/get_developers_frontends': () => ({ json: {} }),
      '/api/zandel_apps/get_communications': (request) =>
        request.body.includes('app-1')
          ? (firstMessages.promise as Promise<{ json: never }>)
          : { json: { Communications: [{ from: 'reviewer', message: 'second app message' }] } },
    });
    becomeDeveloper(KEY);
    renderPlatform();
    await openDeveloperView();
    await userEvent.click(await screen.findByRole('button', { name: 'Pending/Dev' }));
    await userEvent.click(await screen.findByRole('button', { name: /weather/ }));
    expect(await screen.findByText('Loading history...')).toBeInTheDocument();
    expect(screen.getByText('# Source code not available or empty.')).toBeInTheDocument();
    expect(screen.getByText('No frontend uploaded yet')).toBeInTheDocument();
    await userEvent.click(button('Back to Dashboard'));
    await userEvent.click(button('Active'));
    await userEvent.click(await screen.findByRole('button', { name: /second/ }));
    expect(await screen.findByText('second app message')).toBeInTheDocument();
    firstMessages.resolve({ json: { Communications: [{ from: 'reviewer', message: 'first app message' }] } });
    await act(() => new Promise((done) => setTimeout(done, 50)));
    expect(screen.queryByText('first app message')).toBeNull();
    expect(service.to('/api/zandel_apps/reason_for_backend_denial')).toHaveLength(0);
    // The platform's back button closes the detail first.
    await userEvent.click(button('Back'));
    expect(screen.getByText('My Applications')).toBeInTheDocument();
  });

  it('shows "No messages yet" when the messages cannot be fetched, and logs it', async () => {
    fakePlatformService({
      '/api/zandel_apps/get_developers_backends': () => ({ json: { Backends: [APP] } }),
      '/api/zandel_apps/get_communications': () => 'network-error',
    });
    becomeDeveloper(KEY);
    renderPlatform();
    await openDeveloperView();
    await userEvent.click(await screen.findByRole('button', { name: /weather/ }));
    expect(await screen.findByText('No messages yet. Start the conversation.')).toBeInTheDocument();
    await waitFor(() => expect(errors.mock.calls.some((call) => call[0] === 'Failed to fetch communications')).toBe(true));
  });
});

describe('live and not live', () => {
  async function openApp(frontendStatus: string, answers: Parameters<typeof fakePlatformService>[0] = {}) {
    const service = fakePlatformService({
      '/api/zandel_apps/get_developers_backends': () => ({ json: { Backends: [APP] } }),
      '/api/zandel_apps/get_developers_frontends': () => ({ json: { Frontends: [{ ...FRONTEND, frontend_status: frontendStatus }] } }),
      '/api/zandel_apps/get_communications': () => ({ json: { Communications: [] } }),
      ...answers,
    });
    becomeDeveloper(KEY);
    renderPlatform();
    await openDeveloperView();
    await userEvent.click(await screen.findByRole('button', { name: frontendStatus === 'LIVE' ? 'Active' : 'Pending/Dev' }));
    await userEvent.click(await screen.findByRole('button', { name: /weather/ }));
    await screen.findByText('No messages yet. Start the conversation.');
    return service;
  }

  it('takes a live frontend offline after the dialog, keeping the typed message and the messages', async () => {
    const answer = deferred<{ status: number }>();
    const service = await openApp('LIVE', { '/api/zandel_apps/set_frontend_to_not_live': () => answer.promise });
    const link = screen.getByRole('link', { name: `${settings.appHostingBaseUrl.replace(/\/$/, '')}/weather/current` });
    expect(link).not.toHaveAttribute('target');
    await userEvent.type(screen.getByLabelText('Message to the reviewer'), 'draft');
    await userEvent.click(button('Set Status to Not Live'));
    const dialog = screen.getByRole('dialog', { name: 'Take Frontend Offline?' });
    expect(dialog).toHaveTextContent('Warning: Prolonged "Not Live" status may result in your container being removed from hosting entirely to save resources.');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(service.to('/api/zandel_apps/set_frontend_to_not_live')).toHaveLength(0);

    await userEvent.click(button('Set Status to Not Live'));
    await userEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Confirm' }));
    expect(within(screen.getByRole('dialog')).getByRole('button', { name: 'Confirm' })).toBeDisabled();
    answer.resolve({ status: 200 });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(screen.getByText('Not Live (Offline)')).toBeInTheDocument();
    expect(screen.getByText('weather', { selector: 'span' })).toBeInTheDocument(); // the path as plain text
    expect(screen.queryByRole('link')).toBeNull();
    expect(screen.getByLabelText('Message to the reviewer')).toHaveValue('draft');
    expect(service.to('/api/zandel_apps/get_communications')).toHaveLength(1);
    const [request] = service.to('/api/zandel_apps/set_frontend_to_not_live');
    expect(request.headers).toEqual(CONSOLE_HEADERS);
    expect(request.body).toBe(JSON.stringify({ app_name: 'weather', app_id: 'app-1' }));

    // The list entry changed too.
    await userEvent.click(button('Back to Dashboard'));
    await userEvent.click(button('Pending/Dev'));
    expect(screen.getByText('Offline')).toBeInTheDocument();
  });

  it.each([
    [{ status: 500 }, 'Server failed to update status.', null],
    ['network-error', 'An error occurred connecting to the server.', 'Error setting not live:'],
  ] as const)('keeps the dialog and the state when not-live gets %j', async (answer, message, logged) => {
    await openApp('LIVE', { '/api/zandel_apps/set_frontend_to_not_live': () => answer });
    await userEvent.click(button('Set Status to Not Live'));
    await userEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(alerts).toHaveBeenCalledWith(message));
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(screen.getByText('Live', { selector: '[data-chip]' })).toBeInTheDocument();
    if (logged) expect(errors.mock.calls.some((call) => call[0] === logged)).toBe(true);
  });

  it('takes an offline frontend live with the exact request, busy while it runs', async () => {
    const answer = deferred<{ status: number }>();
    const service = await openApp('NOT_LIVE', { '/api/zandel_apps/set_frontend_to_live': () => answer.promise });
    await userEvent.click(button('Set Status to Live'));
    expect(button('Set Status to Live')).toBeDisabled();
    answer.resolve({ status: 204 });
    expect(await screen.findByText('Live', { selector: '[data-chip]' })).toBeInTheDocument();
    expect(button('Set Status to Not Live')).toBeInTheDocument();
    const [request] = service.to('/api/zandel_apps/set_frontend_to_live');
    expect(request.headers).toEqual(CONSOLE_HEADERS);
    expect(request.body).toBe(JSON.stringify({ app_name: 'weather', app_id: 'app-1' }));
  });

  it.each([
    [{ status: 403 }, 'Server failed to update status.'],
    ['network-error', 'An error occurred connecting to the server.'],
  ] as const)('shows a message and keeps the frontend offline when live gets %j', async (answer, message) => {
    await openApp('NOT_LIVE', { '/api/zandel_apps/set_frontend_to_live': () => answer });
    await userEvent.click(button('Set Status to Live'));
    await waitFor(() => expect(alerts).toHaveBeenCalledWith(message));
    expect(screen.getByText('Not Live (Offline)')).toBeInTheDocument();
    expect(button('Set Status to Live')).toBeEnabled();
  });
});

describe('reviewer messages', () => {
  async function openApp(sendAnswer: () => { status: number } | 'network-error') {
    const service = fakePlatformService({
      '/api/zandel_apps/get_developers_backends': () => ({ json: { Backends: [APP] } }),
      '/api/zandel_apps/get_communications': () => ({ json: { Communications: [] } }),
      '/api/zandel_apps/send_reviewer_message': sendAnswer,
    });
    becomeDeveloper(KEY);
    renderPlatform();
    await openDeveloperView();
    await userEvent.click(await screen.findByRole('button', { name: /weather/ }));
    await screen.findByText('No messages yet. Start the conversation.');
    return service;
  }

  it('sends on Enter with from: dev and the local timestamp; Shift+Enter adds a line', async () => {
    const service = await openApp(() => ({ status: 200 }));
    const box = screen.getByLabelText('Message to the reviewer');
    expect(button('Send message')).toBeDisabled();
    await userEvent.type(box, 'hello{Shift>}{Enter}{/Shift}there');
    expect(box).toHaveValue('hello\nthere');
    expect(service.to('/api/zandel_apps/send_reviewer_message')).toHaveLength(0);
    await userEvent.type(box, '{Enter}');

    await waitFor(() => expect(box).toHaveValue(''));
    expect(screen.getByText('Developer (You)')).toBeInTheDocument();
    expect(screen.getByText(/hello/).textContent).toBe('hello\nthere');
    const [request] = service.to('/api/zandel_apps/send_reviewer_message');
    expect(request.headers).toEqual({ ...CONSOLE_HEADERS, from: 'dev' });
    const body = JSON.parse(request.body) as Record<string, string>;
    expect(Object.keys(body)).toEqual(['app_id', 'app_name', 'message', 'timestamp']);
    expect(body).toMatchObject({ app_id: 'app-1', app_name: 'weather', message: 'hello\nthere' });
    expect(body.timestamp).toMatch(/^\d{2}\/\d{2}\/\d{4}, \d{2}:\d{2}:\d{2}$/);
  });

  it('keeps the text on a refusal and says "Failed to send message." on a lost connection', async () => {
    let answer: { status: number } | 'network-error' = { status: 400 };
    await openApp(() => answer);
    const box = screen.getByLabelText('Message to the reviewer');
    await userEvent.type(box, 'hello');
    await userEvent.click(button('Send message'));
    await waitFor(() => expect(button('Send message')).toBeEnabled());
    expect(box).toHaveValue('hello');
    expect(alerts).not.toHaveBeenCalled();
    expect(screen.queryByText('Developer (You)')).toBeNull();

    answer = 'network-error';
    await userEvent.click(button('Send message'));
    await waitFor(() => expect(alerts).toHaveBeenCalledWith('Failed to send message.'));
    expect(box).toHaveValue('hello');
  });
});

describe('marketplace', () => {
  it('asks with no header of its own on every visit, shows the last list meanwhile, and reports a failure', async () => {
    let calls = 0;
    const second = deferred<{ status: number; json?: unknown }>();
    const service = fakePlatformService({
      '/api/zandel_apps/live_apps': () => {
        calls += 1;
        if (calls === 1) return { json: { Apps: [{ id: '1', name: 'demo', category: 'Tools', author: 'ada', description: 'A demo' }] } };
        return second.promise as Promise<{ status: number }>;
      },
    });
    renderPlatform();
    await userEvent.click(button(/Explore/));
    expect(await screen.findByText('demo')).toBeInTheDocument();
    expect(screen.getByText('By ada')).toBeInTheDocument();
    const [request] = service.to('/api/zandel_apps/live_apps');
    expect(request.headers).toEqual({});

    await userEvent.click(button('Back'));
    await userEvent.click(button(/Explore/));
    expect(screen.getByText('demo')).toBeInTheDocument();
    second.resolve({ status: 500 });
    await waitFor(() => expect(alerts).toHaveBeenCalledWith('Something went wrong!'));
    expect(alerts).toHaveBeenCalledTimes(1);
    expect(screen.getByText('demo')).toBeInTheDocument();
    expect(service.to('/api/zandel_apps/live_apps')).toHaveLength(2);
  });

  it('shows no cards and no message for an answer without Apps', async () => {
    fakePlatformService();
    renderPlatform();
    await userEvent.click(button(/Explore/));
    expect(await screen.findByText('Zandel Apps: Marketplace')).toBeInTheDocument();
    await act(() => new Promise((done) => setTimeout(done, 50)));
    expect(alerts).not.toHaveBeenCalled();
    expect(screen.queryAllByRole('button', { name: /By / })).toHaveLength(0);
  });
});
