import { useLayoutEffect } from "react";

// Spans of the page's own work, read by the benchmarks to tell which work
// fell in a long frame. Nothing is kept unless a benchmark has set
// window.__probe to an array; then each span is pushed onto it.
export type ProbeSpan = { name: string; start: number; end: number; size?: number };

const spans = (): ProbeSpan[] | undefined => (globalThis as { __probe?: ProbeSpan[] }).__probe;

/** Whether spans are being kept. */
export const probing = (): boolean => spans() !== undefined;

/** Runs `work`, kept as a span called `name` while probing. */
export function probe<T>(name: string, work: () => T, size?: number): T {
  const kept = spans();
  if (!kept) return work();
  const start = performance.now();
  try {
    return work();
  } finally {
    kept.push({ name, start, end: performance.now(), size });
  }
}

/** Keeps a span called `name` from `start` until now while probing. */
export function probeSince(name: string, start: number, size?: number): void {
  if (start > 0) spans()?.push({ name, start, end: performance.now(), size });
}

/** performance.now() while probing, else 0 (a span from it is not kept). */
export const probeStart = (): number => (probing() ? performance.now() : 0);

/** Keeps a span called `name` from a component's render to the end of its commit while probing. */
export function useRenderProbe(name: string, size?: number): void {
  const start = probeStart();
  useLayoutEffect(() => probeSince(name, start, size));
}
