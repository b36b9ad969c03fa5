import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { AppStateProvider, useAppState } from '../foundation/session';
import { server, SERVICE } from '../test/server';
import { creditUsageAnswer } from '../test/dashboardTestKit';
import { HomeView, type HomeViewProps } from './HomeView';
import type { UsagePoint } from './usagePoints';

// The chart draws nothing measurable here, so the points it is handed are listed instead.
vi.mock('./CreditUsageChart', () => ({
  default: ({ points }: { points: UsagePoint[] }) => (
    <ol data-testid="chart-points">
      {points.map((point, index) => (
        <li key={index}>{`${point.name}:${point.usage}`}</li>
      ))}
    </ol>
  ),
}));

const USAGE_PATH = `${SERVICE}/api/get_credit_usage_history`;

type FrameCallbacks = Pick<HomeViewProps, 'setActiveTab' | 'setRecentClicked'>;

/** The home view with the app state's own addRecent, as the frame hands it over. */
function HomeInFrame(props: FrameCallbacks & { data: UsagePoint[] }) {
  const { addRecent } = useAppState();
  return <HomeView accountID="acc-1" username="Ada" addRecent={addRecent} {...props} />;
}

function renderHome(data: UsagePoint[] = [{ name: 'Frame', usage: 7 }]) {
  const callbacks = { setActiveTab: vi.fn(), setRecentClicked: vi.fn() };
  render(
    <AppStateProvider>
      <HomeInFrame data={data} {...callbacks} />
    </AppStateProvider>,
  );
  return callbacks;
}

async function chartPoints(): Promise<string[]> {
  const list = await screen.findByTestId('chart-points');
  return within(list)
    .queryAllByRole('listitem')
    .map((item) => item.textContent ?? '');
}

function recentRows(): string[] {
  const heading = screen.getByRole('heading', { name: 'Recents' });
  const card = heading.closest('section') as HTMLElement;
  return within(card)
    .queryAllByRole('listitem')
    .map((item) => item.textContent ?? '');
}

function storedRecents(): unknown {
  return JSON.parse(localStorage.getItem('app_recents') ?? 'null');
}

beforeEach(() => {
  vi.spyOn(window, 'alert').mockImplementation(() => {});
});

describe('catalogue and recents', () => {
  beforeEach(() => server.use(http.get(USAGE_PATH, () => HttpResponse.json(creditUsageAnswer()))));

  it('greets with the name it was given and lists the six tools in order', () => {
    renderHome();
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Welcome back, Ada');
    const cards = screen.getAllByRole('button').filter((button) => button.getAttribute('aria-label'));
    // Each card is named by its title and description, the words shown on it.
    expect(cards.map((card) => card.getAttribute('aria-label'))).toEqual([
      'Ilvo AI Assistant & Memory',
      'Notara High-Speed Analysis',
      'Rephra Content Reconstruction',
      'Lintra Style & Grammar',
      'Vizora Visual Intelligence',
      'Zandel Apps Extensions & Add-ons',
    ]);
    expect(within(cards[5]).getByText('Extensions & Add-ons')).toBeInTheDocument();
    expect(cards[0].querySelector('img')).toHaveAttribute('src', '/media/ilvo-logo.svg');
  });

  it('adds an entry on every card press, keeps five, and opens the tool', async () => {
    const user = userEvent.setup();
    const { setActiveTab } = renderHome();
    expect(screen.getByText('No recents. Perform an action for recents to be populated.')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Clear Recents' })).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: /^Notara / }));
    await user.click(screen.getByRole('button', { name: /^Notara / }));
    expect(setActiveTab).toHaveBeenLastCalledWith('Notara');
    expect(recentRows()).toEqual(['NotaraOpened Notara', 'NotaraOpened Notara']);

    for (const tool of ['Ilvo', 'Rephra', 'Lintra', 'Zandel Apps']) {
      await user.click(screen.getByRole('button', { name: new RegExp(`^${tool} `) }));
    }
    expect(setActiveTab).toHaveBeenLastCalledWith('ZandelApps');
    expect(recentRows()).toEqual([
      'ZandelAppsOpened Zandel Apps',
      'LintraOpened Lintra',
      'RephraOpened Rephra',
      'IlvoOpened Ilvo',
      'NotaraOpened Notara',
    ]);
    expect(storedRecents()).toHaveLength(5);
  });

  it('hands a pressed recent to the frame without adding one', async () => {
    const entry = { name: 'Notara', description: 'Edited Plan', icon: '/media/notara-logo.svg', documentToOpen: 'Plan' };
    localStorage.setItem('app_recents', JSON.stringify([entry]));
    const user = userEvent.setup();
    const { setActiveTab, setRecentClicked } = renderHome();

    await user.click(screen.getByRole('button', { name: /Edited Plan/ }));
    expect(setActiveTab).toHaveBeenCalledWith('Notara');
    expect(setRecentClicked).toHaveBeenCalledWith(entry);
    expect(recentRows()).toHaveLength(1);
  });

  it('clears the recents and stores the empty list at once', async () => {
    localStorage.setItem('app_recents', JSON.stringify([{ name: 'Ilvo', description: 'Opened Ilvo', icon: '' }]));
    const user = userEvent.setup();
    renderHome();

    await user.click(screen.getByRole('button', { name: 'Clear Recents' }));
    expect(screen.getByText('No recents. Perform an action for recents to be populated.')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Clear Recents' })).not.toBeInTheDocument();
    expect(storedRecents()).toEqual([]);
  });
});

describe('credit usage refresh', () => {
  it("shows the frame's points first, then the view's own fetch", async () => {
    let answer: (value: Response) => void = () => {};
    server.use(http.get(USAGE_PATH, () => new Promise<Response>((resolve) => (answer = resolve))));
    renderHome([{ name: 'Frame', usage: 7 }]);

    expect(await chartPoints()).toEqual(['Frame:7']);
    expect(screen.getByRole('button', { name: 'Calculating...' })).toBeDisabled();

    answer(HttpResponse.json(creditUsageAnswer()));
    expect(await screen.findByRole('button', { name: 'Refresh Data' })).toBeEnabled();
    expect(await chartPoints()).toEqual(['Mon:1.5', 'Tue:2.25']);
  });

  it('sends exactly the listed headers', async () => {
    const seen: Record<string, string>[] = [];
    server.use(
      http.get(USAGE_PATH, ({ request }) => {
        seen.push(Object.fromEntries(request.headers.entries()));
        return HttpResponse.json(creditUsageAnswer());
      }),
    );
    renderHome();
    await waitFor(() => expect(seen).toEqual([{ fw: 'yes', 'account-id': 'acc-1' }]));
  });

  it.each([
    ['an empty current week', () => HttpResponse.json({ CurrentWeek: 'w3', CreditUsageHistory: {} }), [], null, false],
    [
      'a refusal with a JSON answer',
      () => HttpResponse.json({ Error: 'No credits', Code: 7 }, { status: 402 }),
      ['Frame:7'],
      '{"Error":"No credits","Code":7}',
      false,
    ],
    ['a refusal without JSON', () => new HttpResponse('busy', { status: 503 }), ['Frame:7'], null, false],
    ['a network failure', () => HttpResponse.error(), ['Frame:7'], null, true],
    ['a success that is not JSON', () => new HttpResponse('<html>', { status: 200 }), ['Frame:7'], null, true],
  ])('handles %s', async (_case, resolver, points, message, logged) => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    server.use(http.get(USAGE_PATH, resolver));
    renderHome();

    expect(await screen.findByRole('button', { name: 'Refresh Data' })).toBeEnabled();
    expect(await chartPoints()).toEqual(points);
    if (message === null) expect(window.alert).not.toHaveBeenCalled();
    else expect(window.alert).toHaveBeenCalledWith(message);
    // Only exceptions are logged; a refusal is the service's answer.
    expect(consoleError).toHaveBeenCalledTimes(logged ? 1 : 0);
  });

  it('refreshes again on "Refresh Data" while "Clear Recents" stays usable', async () => {
    localStorage.setItem('app_recents', JSON.stringify([{ name: 'Ilvo', description: 'Opened Ilvo', icon: '' }]));
    let calls = 0;
    let answer: (value: Response) => void = () => {};
    server.use(
      http.get(USAGE_PATH, () => {
        calls += 1;
        if (calls === 1) return HttpResponse.json(creditUsageAnswer());
        return new Promise<Response>((resolve) => (answer = resolve));
      }),
    );
    const user = userEvent.setup();
    renderHome();

    await user.click(await screen.findByRole('button', { name: 'Refresh Data' }));
    expect(screen.getByRole('button', { name: 'Calculating...' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Clear Recents' })).toBeEnabled();
    answer(HttpResponse.json(creditUsageAnswer([{ name: 'Sun', usage: 4 }])));
    expect(await screen.findByRole('button', { name: 'Refresh Data' })).toBeEnabled();
    expect(await chartPoints()).toEqual(['Sun:4']);
    expect(calls).toBe(2);
  });
});
