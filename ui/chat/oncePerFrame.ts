// Runs an action at once, unless it already ran in this frame: then once more in the
// next frame, however often it was asked for meanwhile. The scroll to the newest message
// uses it, because a scroll makes the browser lay the page out there and then.
export function oncePerFrame(action: () => void): () => void {
  let busy = false;
  let waiting = false;
  const run = () => {
    if (busy) {
      waiting = true;
      return;
    }
    action();
    // A page being torn down (a closed test page) has no frames left to wait for.
    if (typeof requestAnimationFrame !== 'function') return;
    busy = true;
    requestAnimationFrame(() => {
      busy = false;
      if (waiting) {
        waiting = false;
        run();
      }
    });
  };
  return run;
}
