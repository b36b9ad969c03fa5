import { oncePerFrame } from './oncePerFrame';

describe('once per frame', () => {
  let frames: FrameRequestCallback[];
  beforeEach(() => {
    frames = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => frames.push(callback));
  });
  afterEach(() => vi.restoreAllMocks());
  const nextFrame = () => frames.splice(0).forEach((callback) => callback(performance.now()));

  test('the first request runs at once, the others of the frame once in the next frame', () => {
    const action = vi.fn();
    const run = oncePerFrame(action);
    run();
    expect(action).toHaveBeenCalledTimes(1);
    run();
    run();
    run();
    expect(action).toHaveBeenCalledTimes(1);
    nextFrame();
    expect(action).toHaveBeenCalledTimes(2);
    nextFrame();
    expect(action).toHaveBeenCalledTimes(2);
    // A quiet frame later, a request runs at once again.
    run();
    expect(action).toHaveBeenCalledTimes(3);
  });
});
