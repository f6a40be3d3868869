// Zoom steps of the page view and the label of the zoom button.
import type { Zoom } from "../workspace/state";

const ZOOM_STEPS = [0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4, 6, 8, 12, 16, 24, 32, 50] as const;

const TOLERANCE = 0.001;

/**
 * One step from a zoom: a number as it is, a fit mode from the scale the
 * page view reports. +1 goes to the first step above the value, -1 to the
 * last step below it; past either end the zoom stays at that end.
 */
export function zoomStep(zoom: Zoom, reportedScale: number, direction: 1 | -1): number {
  const value = typeof zoom === "number" ? zoom : reportedScale;
  if (!Number.isFinite(value)) return 1;
  if (direction > 0) return ZOOM_STEPS.find((step) => step > value + TOLERANCE) ?? ZOOM_STEPS[ZOOM_STEPS.length - 1];
  for (let i = ZOOM_STEPS.length - 1; i >= 0; i--) if (ZOOM_STEPS[i] < value - TOLERANCE) return ZOOM_STEPS[i];
  return ZOOM_STEPS[0];
}

/** The zoom button: a fit mode switches to the other one, a number to fit-page. */
export function nextFitMode(zoom: Zoom): Zoom {
  return zoom === "fit-page" ? "fit-width" : "fit-page";
}

/** The scale as a whole percentage, e.g. "125%". */
export function percentLabel(scale: number): string {
  return Math.round(scale * 100) + "%";
}
