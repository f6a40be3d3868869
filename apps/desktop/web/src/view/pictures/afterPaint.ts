// Work put off until the frame being prepared now is on screen, so that it
// does not delay that frame: the render queue sends the pictures of pages off
// screen once the page in view has been painted.

/** Calls `done` once the frame being prepared now has been painted. */
export type AfterPaint = (done: () => void) => void;

/** The longest the work waits for a frame: a window not drawn (minimized) draws none. */
const PAINT_LIMIT_MS = 500;

export const afterPaint: AfterPaint = (done) => {
  let pending = true;
  const run = () => {
    if (!pending) return;
    pending = false;
    clearTimeout(limit);
    done();
  };
  const limit = setTimeout(run, PAINT_LIMIT_MS);
  // A task queued from a frame's callback runs once that frame is rendered.
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => setTimeout(run, 0));
};
