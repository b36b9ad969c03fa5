import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { server, SERVICE } from '../test/server';
import {
  ACCOUNT,
  cookieJar,
  PFP_BASE64,
  renderDashboard,
  seedSession,
  useStartupService,
} from '../test/dashboardTestKit';

// The tools stand in for themselves: these tests are about the frame's routing.
vi.mock('../documents', async () => (await import('../test/toolStandIns')).standInFeature({ DocumentsTool: 'Notara' }));
vi.mock('../writing', async () =>
  (await import('../test/toolStandIns')).standInFeature({ RewriteTool: 'Rephra', ProofreadTool: 'Lintra' }),
);
vi.mock('../hub', async () => (await import('../test/toolStandIns')).standInFeature({ HubTool: 'Vizora' }));
vi.mock('../developer', async () => (await import('../test/toolStandIns')).standInFeature({ DeveloperPlatform: 'Zandel Apps' }));

let requests: Request[] = [];
const recordRequest = ({ request }: { request: Request }) => {
  requests.push(request);
};

beforeEach(() => {
  requests = [];
  server.events.on('request:start', recordRequest);
  vi.spyOn(window, 'alert').mockImplementation(() => {});
});
afterEach(() => {
  server.events.removeListener('request:start', recordRequest);
  vi.useRealTimers();
});

function requestTo(path: string): Request | undefined {
  return requests.find((request) => new URL(request.url).pathname === path);
}

function headersOf(request: Request | undefined): Record<string, string> {
  return Object.fromEntries(request?.headers.entries() ?? []);
}

// The skeleton alone stays 500 ms, so a busy machine needs more than the default second.
async function waitForHome() {
  return screen.findByRole('heading', { name: /^Welcome back/ }, { timeout: 3000 });
}

describe('start-up load', () => {
  it('stores the user record, picture and usage when all three succeed', async () => {
    seedSession();
    useStartupService();
    renderDashboard();

    expect(screen.getByTestId('loading-skeleton')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /account settings$/i })).not.toBeInTheDocument();

    expect(await waitForHome()).toHaveTextContent('Welcome back, Ada');
    const profileButton = screen.getByRole('button', { name: /account settings$/i });
    expect(profileButton).toHaveTextContent('Ada Service');
    expect(within(profileButton).getByRole('img', { name: 'Profile' })).toHaveAttribute(
      'src',
      'data:image/png;base64,' + PFP_BASE64,
    );
    expect(cookieJar()).toMatchObject({ username: 'Ada Service', email: 'ada@service.test' });
    expect(window.alert).not.toHaveBeenCalled();
    expect(screen.queryByText(/issue loading your account/)).not.toBeInTheDocument();

    expect(headersOf(requestTo('/api/user'))).toEqual({ fw: 'yes', 'account-id': 'acc-1' });
    expect(headersOf(requestTo('/api/get_user_pfp'))).toEqual({
      'content-type': 'application/json',
      fm: 'yes',
      'account-id': 'acc-1',
    });
    expect(headersOf(requestTo('/api/get_credit_usage_history'))).toEqual({ fw: 'yes', 'account-id': 'acc-1' });
  });

  it.each([
    ['user record', { user: () => new HttpResponse(null, { status: 500 }) }, 'Error: Failed User Info fetch'],
    ['picture', { pfp: () => new HttpResponse(null, { status: 403 }) }, 'Error: Failed PFP fetch'],
    ['usage', { usage: () => new HttpResponse(null, { status: 404 }) }, 'Error: Failed usage fetch'],
    ['picture (no connection)', { pfp: () => HttpResponse.error() }, expect.stringMatching(/^Error: \S/)],
  ])('reports a failed %s once and still stores the other answers', async (_request, failing, message) => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    seedSession();
    useStartupService(failing);
    renderDashboard();

    await waitForHome();
    expect(window.alert).toHaveBeenCalledTimes(1);
    expect(window.alert).toHaveBeenCalledWith(message);
    expect(consoleError).toHaveBeenCalledWith('Initial load failed:', expect.anything());
    expect(screen.getByText(/There was an issue loading your account information/)).toBeInTheDocument();

    const profileButton = screen.getByRole('button', { name: /account settings$/i });
    if (!('user' in failing)) {
      expect(profileButton).toHaveTextContent('Ada Service');
      expect(cookieJar()).toMatchObject({ username: 'Ada Service' });
    }
    if ('pfp' in failing) {
      expect(within(profileButton).getByRole('img')).toHaveAttribute('src', '/media/default-profile.svg');
    } else {
      expect(within(profileButton).getByRole('img')).toHaveAttribute('src', 'data:image/png;base64,' + PFP_BASE64);
    }
  });

  it('shows one message when several requests fail', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    seedSession();
    const refused = () => new HttpResponse(null, { status: 500 });
    useStartupService({ user: refused, pfp: refused, usage: refused });
    renderDashboard();
    await waitForHome();
    expect(window.alert).toHaveBeenCalledTimes(1);
  });

  it('says nothing of requests that fail because the page is being left', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    seedSession();
    const dropped = () => HttpResponse.error();
    useStartupService({ user: dropped, pfp: dropped, usage: dropped });
    window.dispatchEvent(new Event('pagehide'));
    try {
      renderDashboard();
      await waitForHome();
      expect(requestTo('/api/user')).toBeDefined();
      expect(window.alert).not.toHaveBeenCalled();
    } finally {
      window.dispatchEvent(new Event('pageshow'));
    }
  });

  it('keeps the skeleton until 500 ms after the load has settled', async () => {
    vi.useFakeTimers();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    seedSession();
    useStartupService({ user: () => new HttpResponse(null, { status: 500 }) });
    renderDashboard();

    // Let the answers arrive without moving the clock past the grace period.
    for (let round = 0; round < 20 && !screen.queryByRole('alert'); round++) {
      await act(() => vi.advanceTimersByTimeAsync(0));
    }
    expect(screen.getByText(/issue loading your account/)).toBeInTheDocument();
    expect(screen.getByTestId('loading-skeleton')).toBeInTheDocument();

    await act(() => vi.advanceTimersByTimeAsync(499));
    expect(screen.getByTestId('loading-skeleton')).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.queryByTestId('loading-skeleton')).not.toBeInTheDocument();
    expect(screen.getByRole('heading', { name: /Welcome back/ })).toBeInTheDocument();
  });

  it('makes no request without an account identifier and keeps the skeleton', async () => {
    vi.useFakeTimers();
    renderDashboard({ username: '', email: '', accountID: '' });
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(requests).toEqual([]);
    expect(screen.getByTestId('loading-skeleton')).toBeInTheDocument();
  });

  it('takes the stored account identifier when it is handed none', async () => {
    seedSession({ ...ACCOUNT, accountID: 'stored-7' });
    useStartupService();
    renderDashboard({});
    await waitForHome();
    const userRequests = requests.filter((request) => request.url.endsWith('/api/user'));
    expect(userRequests.map((request) => request.headers.get('account-id'))).toEqual(['stored-7']);
  });
});

describe('tabs', () => {
  beforeEach(() => {
    seedSession();
    useStartupService();
  });

  function breadcrumb() {
    return screen.queryByTestId('breadcrumb');
  }

  it.each(['Notara', 'Rephra', 'Lintra', 'Vizora'])('opens %s from its card and comes back', async (tool) => {
    const user = userEvent.setup();
    renderDashboard();
    await waitForHome();
    expect(breadcrumb()).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: new RegExp(`^${tool} `) }));
    expect(await screen.findByRole('heading', { name: tool })).toBeInTheDocument();
    expect(breadcrumb()).toHaveTextContent(tool);

    await user.click(await screen.findByRole('button', { name: 'Back to Dashboard' }));
    expect(await waitForHome()).toBeInTheDocument();
    expect(breadcrumb()).not.toBeInTheDocument();
  });

  it('hands the document of a followed recents entry to Notara', async () => {
    const entry = { name: 'Notara', description: 'Edited Plan', icon: '/media/notara-logo.svg', documentToOpen: 'Plan' };
    localStorage.setItem('app_recents', JSON.stringify([entry]));
    const user = userEvent.setup();
    renderDashboard();
    await waitForHome();

    await user.click(screen.getByRole('button', { name: /Edited Plan/ }));
    expect(await screen.findByText('account acc-1; document to open: Plan')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Back to Dashboard' }));
    await user.click(await screen.findByRole('button', { name: /^Rephra / }));
    expect(await screen.findByRole('heading', { name: 'Rephra' })).toBeInTheDocument();
  });

  it.each([
    ['a differently cased tool', 'notara'],
    ['an unknown identifier', 'Spreadsheets'],
  ])('shows the home view for %s, named in the breadcrumb', async (_case, tab) => {
    localStorage.setItem('app_recents', JSON.stringify([{ name: tab, description: 'Old entry', icon: '' }]));
    const user = userEvent.setup();
    renderDashboard();
    await waitForHome();

    await user.click(screen.getByRole('button', { name: new RegExp(tab) }));
    expect(await waitForHome()).toBeInTheDocument();
    expect(breadcrumb()).toHaveTextContent(tab);
  });

  it('goes home from the chat with the logo tile', async () => {
    server.use(http.get(`${SERVICE}/api/get_chats_for_user`, () => HttpResponse.json({ Chats: [] })));
    const user = userEvent.setup();
    renderDashboard();
    await waitForHome();

    await user.click(screen.getByRole('button', { name: /^Ilvo / }));
    expect(screen.queryByRole('heading', { name: /Welcome back/ })).not.toBeInTheDocument();
    expect(breadcrumb()).toHaveTextContent('Ilvo');

    await user.click(screen.getByRole('button', { name: 'ZANDEL home' }));
    expect(await waitForHome()).toBeInTheDocument();
    expect(breadcrumb()).not.toBeInTheDocument();
  });

  it('replaces the whole frame with the apps platform and returns with the header', async () => {
    const user = userEvent.setup();
    renderDashboard();
    await waitForHome();

    await user.click(screen.getByRole('button', { name: /^Zandel Apps / }));
    expect(screen.queryByRole('banner')).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /account settings$/i })).not.toBeInTheDocument();
    expect(screen.queryByTestId('noise-overlay')).not.toBeInTheDocument();

    await user.click(await screen.findByRole('button', { name: 'Back to Dashboard' }));
    expect(await waitForHome()).toBeInTheDocument();
    expect(screen.getByRole('banner')).toBeInTheDocument();
    expect(screen.getByTestId('noise-overlay')).toBeInTheDocument();
  });

  it('reopens the settings panel on its last screen after a visit to the apps platform', async () => {
    const user = userEvent.setup();
    renderDashboard();
    await waitForHome();
    await user.click(screen.getByRole('button', { name: /account settings$/i }));
    await user.click(screen.getByRole('button', { name: 'Update Username' }));
    await user.click(screen.getByTestId('settings-backdrop'));

    await user.click(screen.getByRole('button', { name: /^Zandel Apps / }));
    expect(screen.queryByRole('dialog', { name: 'Account settings' })).not.toBeInTheDocument();
    await user.click(await screen.findByRole('button', { name: 'Back to Dashboard' }));
    await waitForHome();

    await user.click(screen.getByRole('button', { name: /account settings$/i }));
    const panel = screen.getByRole('dialog', { name: 'Account settings' });
    expect(within(panel).getByRole('heading', { name: 'Update Username' })).toBeInTheDocument();
  });

  it("shows the service's name until the next change of tab reads the stored one", async () => {
    const user = userEvent.setup();
    renderDashboard();
    await waitForHome();
    expect(screen.getByRole('button', { name: /account settings$/i })).toHaveTextContent('Ada Service');

    localStorage.setItem('username', 'Ada Stored');
    await user.click(screen.getByRole('button', { name: /^Notara / }));
    expect(screen.getByRole('button', { name: /account settings$/i })).toHaveTextContent('Ada Stored');
  });
});

describe('logout', () => {
  it('ends the session but keeps the cookies and shared documents', async () => {
    seedSession();
    localStorage.setItem('shared_documents', JSON.stringify([{ id: 's1', title: 'Plan' }]));
    useStartupService();
    const user = userEvent.setup();
    renderDashboard();
    await waitForHome();
    await user.click(screen.getByRole('button', { name: /^Rephra / }));
    await user.click(await screen.findByRole('button', { name: 'Back to Dashboard' }));

    await user.click(screen.getByRole('button', { name: /account settings$/i }));
    await user.click(screen.getByRole('button', { name: 'Logout' }));
    await user.click(screen.getByRole('button', { name: 'Yes' }));

    expect(await screen.findByText('Login screen')).toBeInTheDocument();
    await waitFor(() => expect(localStorage.getItem('app_recents')).toBe('[]'));
    expect(localStorage.getItem('logged_in')).toBe('false');
    for (const key of ['account_id', 'username', 'email']) expect(localStorage.getItem(key)).toBeNull();
    expect(JSON.parse(localStorage.getItem('shared_documents') ?? '')).toEqual([{ id: 's1', title: 'Plan' }]);
    expect(cookieJar()).toMatchObject({ username: 'Ada Service', email: 'ada@service.test' });
  });
});

