// Zoom gestures: a Ctrl- or Cmd-wheel summed into steps, and a two-finger
// pinch compared against its last step.

const WHEEL_STEP = 40;
const PINCH_IN = 1.2;
const PINCH_OUT = 0.83;

/** Wheel deltas in pixels whatever unit the event used. */
export function wheelPixels(deltaY: number, deltaMode: number): number {
  if (deltaMode === 1) return deltaY * 40;
  if (deltaMode === 2) return deltaY * 800;
  return deltaY;
}

/**
 * Adds a wheel delta to the running sum. Below 40 either way nothing
 * happens; then a negative sum is a step in (+1), a positive one a step out
 * (-1), and the sum starts again at 0.
 */
export function accumulateWheel(sum: number, deltaY: number): { sum: number; step: -1 | 0 | 1 } {
  const next = sum + (Number.isFinite(deltaY) ? deltaY : 0);
  if (Math.abs(next) < WHEEL_STEP) return { sum: next, step: 0 };
  return { sum: 0, step: next < 0 ? 1 : -1 };
}

/** A step for two touch points `distance` apart, against the distance at the last step. */
export function pinchStep(distance: number, reference: number): -1 | 0 | 1 {
  if (!(reference > 0)) return 0;
  if (distance > reference * PINCH_IN) return 1;
  if (distance < reference * PINCH_OUT) return -1;
  return 0;
}

export function touchDistance(
  a: { clientX: number; clientY: number },
  b: { clientX: number; clientY: number },
): number {
  return Math.hypot(a.clientX - b.clientX, a.clientY - b.clientY);
}
