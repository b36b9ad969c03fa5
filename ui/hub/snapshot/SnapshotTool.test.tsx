import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { HttpResponse } from 'msw';
import { allowForBusyMachine, recordService } from '../hubTestKit';
import { ANALYSIS_ERROR_LINE, SnapshotTool } from './SnapshotTool';

allowForBusyMachine();

vi.mock('./camera', async (original) => ({
  ...(await original<typeof import('./camera')>()),
  // jsdom draws nothing: the still is a fixed JPEG-labelled blob.
  captureStill: vi.fn(async () => new Blob([new Uint8Array([0xff, 0xd8, 0xff])], { type: 'image/jpeg' })),
}));

interface FakeCamera {
  requests: MediaStreamConstraints[];
  /** How many of the camera's tracks were stopped. */
  stopped: () => number;
  streams: number;
}

function fakeCamera(refuse?: Error): FakeCamera {
  const camera = { requests: [] as MediaStreamConstraints[], tracks: [] as { live: boolean }[], streams: 0 };
  Object.defineProperty(navigator, 'mediaDevices', {
    configurable: true,
    value: {
      getUserMedia: vi.fn(async (constraints: MediaStreamConstraints) => {
        camera.requests.push(constraints);
        if (refuse) throw refuse;
        camera.streams += 1;
        const state = { live: true };
        camera.tracks.push(state);
        const track = { stop: () => void (state.live = false) };
        return { getTracks: () => [track] } as unknown as MediaStream;
      }),
    },
  });
  return {
    requests: camera.requests,
    stopped: () => camera.tracks.filter((track) => !track.live).length,
    get streams() {
      return camera.streams;
    },
  };
}

function controlledBody() {
  let controller!: ReadableStreamDefaultController<Uint8Array>;
  const stream = new ReadableStream<Uint8Array>({ start: (c) => void (controller = c) });
  return {
    stream,
    push: (bytes: Uint8Array) => act(async () => controller.enqueue(bytes)),
    end: () => act(async () => controller.close()),
    drop: () => act(async () => controller.error(new TypeError('network error'))),
  };
}

beforeEach(() => {
  URL.createObjectURL = vi.fn(() => 'blob:still');
  URL.revokeObjectURL = vi.fn();
});

async function takeStill(user: ReturnType<typeof userEvent.setup>) {
  const shutter = screen.getByRole('button', { name: 'Take picture' });
  await waitFor(() => expect(shutter).toBeEnabled());
  await user.click(shutter);
  await screen.findByText('Is this image good?');
}

test('asks for the rear camera, takes a still, releases the camera and streams the analysis', async () => {
  const camera = fakeCamera();
  const body = controlledBody();
  const sent = recordService({ 'POST /api/vizora/camera/calculate': () => new HttpResponse(body.stream) });
  const fetchSpy = vi.spyOn(globalThis, 'fetch');
  const onBack = vi.fn();
  const user = userEvent.setup();
  render(<SnapshotTool accountID="acc-3" onBack={onBack} />);

  await takeStill(user);
  expect(camera.requests).toEqual([{ audio: false, video: { facingMode: 'environment', width: { ideal: 1920 }, height: { ideal: 1080 } } }]);
  expect(camera.stopped()).toBe(1);

  await user.click(screen.getByRole('button', { name: /ANALYZE/ }));
  expect(screen.getByText('ANALYZING CONTENT...')).toBeInTheDocument();
  expect(screen.queryByRole('button', { name: 'DONE' })).toBeNull();

  await waitFor(() => expect(sent).toHaveLength(1));
  expect(Object.keys(sent[0]!.headers).sort()).toEqual(['account-id', 'content-type', 'fw']);
  expect(sent[0]!.headers).toMatchObject({ fw: 'yes', 'account-id': 'acc-3' });
  expect(sent[0]!.headers['content-type']).toMatch(/^multipart\/form-data; boundary=/);
  const form = fetchSpy.mock.calls[0]![1]!.body as FormData;
  expect([...form.keys()]).toEqual(['file']);
  expect((form.get('file') as File).type).toBe('image/jpeg');

  // "é" is two bytes; the chunks split it.
  const bytes = new TextEncoder().encode('# Café\n\nThe answer is \\(x = 2\\).');
  await body.push(bytes.slice(0, 6));
  await body.push(bytes.slice(6, 20));
  await waitFor(() => expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Café'));
  expect(screen.getByTestId('typing-cursor')).toBeInTheDocument();
  expect(screen.queryByRole('button', { name: 'DONE' })).toBeNull();
  await body.push(bytes.slice(20));
  await body.end();

  await screen.findByRole('button', { name: 'DONE' });
  expect(screen.queryByTestId('typing-cursor')).toBeNull();
  expect(screen.getByTestId('answer-panel').querySelector('.katex')).not.toBeNull();
  await user.click(screen.getByRole('button', { name: 'DONE' }));
  expect(onBack).toHaveBeenCalledTimes(1);
});

test('a stream cut off after part of the answer keeps that part and adds the error line', async () => {
  fakeCamera();
  const body = controlledBody();
  recordService({ 'POST /api/vizora/camera/calculate': () => new HttpResponse(body.stream) });
  const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  const user = userEvent.setup();
  render(<SnapshotTool accountID="acc-3" onBack={vi.fn()} />);
  await takeStill(user);
  await user.click(screen.getByRole('button', { name: /ANALYZE/ }));
  await body.push(new TextEncoder().encode('Half an answer'));
  await body.drop();
  await screen.findByRole('button', { name: 'DONE' });
  expect(screen.getByTestId('answer-panel')).toHaveTextContent(/^Half an answer\s*Error: Failed to analyze image\.$/);
  expect(screen.getByText('Error:').tagName).toBe('STRONG');
  expect(errors).toHaveBeenCalledWith('Error analyzing image:', expect.any(TypeError));
});

test.each([
  ['a refused upload', () => new HttpResponse(null, { status: 500 }), 'Upload failed'],
  ['no connection', () => HttpResponse.error(), 'Failed to fetch'],
])('%s shows only the error line; the reason goes to the console', async (_what, answer, reason) => {
  fakeCamera();
  recordService({ 'POST /api/vizora/camera/calculate': answer });
  const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  const user = userEvent.setup();
  render(<SnapshotTool accountID="acc-3" onBack={vi.fn()} />);
  await takeStill(user);
  await user.click(screen.getByRole('button', { name: /ANALYZE/ }));
  await screen.findByRole('button', { name: 'DONE' });
  expect(screen.getByTestId('answer-panel')).toHaveTextContent(/^Error: Failed to analyze image\.$/);
  expect(ANALYSIS_ERROR_LINE).toBe('\n\n**Error:** Failed to analyze image.');
  const [prefix, error] = errors.mock.calls.find(([first]) => first === 'Error analyzing image:')!;
  expect(prefix).toBe('Error analyzing image:');
  expect(String(error)).toContain(reason);
});

test('RETAKE turns the camera on again, and leaving the view releases it', async () => {
  const camera = fakeCamera();
  const user = userEvent.setup();
  const { unmount } = render(<SnapshotTool accountID="acc-3" onBack={vi.fn()} />);
  await takeStill(user);
  await user.click(screen.getByRole('button', { name: /RETAKE/ }));
  await waitFor(() => expect(camera.requests).toHaveLength(2));
  await waitFor(() => expect(screen.getByRole('button', { name: 'Take picture' })).toBeEnabled());
  expect(screen.queryByText('Is this image good?')).toBeNull();
  expect(camera.stopped()).toBe(1);
  unmount();
  expect(camera.stopped()).toBe(2);
});

test('a refused camera shows the camera-failed screen with a working close button', async () => {
  fakeCamera(new DOMException('Permission denied', 'NotAllowedError'));
  const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  const onBack = vi.fn();
  render(<SnapshotTool accountID="acc-3" onBack={onBack} />);
  await screen.findByText('There seems to be an issue attempting to access the camera on your device. Ensure access is allowed.');
  expect(errors).toHaveBeenCalledWith('Error accessing camera:', expect.any(DOMException));
  expect(screen.queryByRole('button', { name: 'Take picture' })).toBeNull();
  await userEvent.setup().click(screen.getByRole('button', { name: 'Close' }));
  expect(onBack).toHaveBeenCalledTimes(1);
});
