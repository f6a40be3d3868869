// A value that changes many times a second (the scroll offset) told to its
// owner once the changes pause, and at once when the component goes: each
// report to the tab's store runs every subscriber of the tab, and doing that
// on every scrolled frame was the largest part of the page's script while
// scrolling.
import { useEffect, useRef } from "react";

/** Quiet time after the last change before it is told, ms. */
export const QUIET_MS = 200;

class QuietReport<T> {
  report: ((value: T) => void) | undefined;
  #pending: { value: T; report: ((value: T) => void) | undefined; timer: ReturnType<typeof setTimeout> } | null = null;

  constructor(report: ((value: T) => void) | undefined) {
    this.report = report;
  }

  tell = (value: T): void => {
    if (this.#pending) clearTimeout(this.#pending.timer);
    // The value goes to the owner it was told for, though the owner hands in another since.
    this.#pending = { value, report: this.report, timer: setTimeout(this.flush, QUIET_MS) };
  };

  flush = (): void => {
    const pending = this.#pending;
    if (!pending) return;
    clearTimeout(pending.timer);
    this.#pending = null;
    pending.report?.(pending.value);
  };
}

/**
 * Answers `tell(value)`: the last value told reaches `report` (as it was
 * when told) after QUIET_MS without another, or on unmount.
 */
export function useQuietReport<T>(report: ((value: T) => void) | undefined): (value: T) => void {
  const quiet = useRef<QuietReport<T> | null>(null);
  quiet.current ??= new QuietReport(report);
  quiet.current.report = report;
  useEffect(() => {
    const current = quiet.current!;
    return () => current.flush();
  }, []);
  return quiet.current.tell;
}
