// When a mounted page lays out its text layer. Laying out a page's text (its
// spans and links) costs the frame it lands in several milliseconds of script
// and of the web engine's layout, and while the reader scrolls on, every page
// that comes into view would pay it only to be scrolled past. So while the
// reader scrolls, pages wait; once scrolling pauses, the pages in and near
// the view lay theirs out, and a page keeps its layer for as long as it stays
// mounted. While a button is held in the view (a selection being dragged,
// the view scrolling under it) every page lays its text out at once.
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import type { Layout, LayoutItem } from "./layout";

/** Quiet time after the reader's last scroll before the text of the pages in view is laid out, ms. */
export const TEXT_QUIET_MS = 120;

export class TextGate {
  #quiet = true;
  #holding = false;
  #timer: ReturnType<typeof setTimeout> | null = null;
  /** Counts the reader's scroll events: a pause holds only while it stays the same. */
  #moves = 0;
  readonly #listeners = new Set<() => void>();
  #items: readonly LayoutItem[] = [];
  #top = 0;
  #height = 0;

  /** The laid-out pages and the view's height (kept, not told: `relaid` tells). */
  place(items: readonly LayoutItem[], height: number): void {
    this.#items = items;
    this.#height = height;
  }

  /** The view's offset as read after it was laid out (kept, not told). */
  at(top: number): void {
    this.#top = top;
  }

  /** The view moved to `top`; by the reader when `byReader` (its text waits until scrolling pauses). */
  scrolled(top: number, byReader: boolean): void {
    this.#top = top;
    if (!byReader) {
      if (this.#quiet) this.#tell();
      return;
    }
    this.#quiet = false;
    this.#moves += 1;
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = setTimeout(this.#paused, TEXT_QUIET_MS);
  }

  // No scroll for a while, or only a frame that took that long on a loaded
  // machine: the pause holds once a frame has gone by without a scroll (a
  // scroll of the frame before is told before the next frame's callbacks).
  #paused = (): void => {
    this.#timer = null;
    const moves = this.#moves;
    afterFrame(() => {
      if (this.#moves === moves && !this.#quiet) this.settle();
    });
  };

  /** Scrolling has paused: the pages near the view lay their text out. */
  settle = (): void => {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
    this.#quiet = true;
    this.#tell();
  };

  /** A button held down in the view (true) or let go. */
  hold(down: boolean): void {
    if (this.#holding === down) return;
    this.#holding = down;
    this.#tell();
  }

  /** The pages are laid out anew (zoom, size): those now near may lay their text out. */
  relaid(): void {
    if (this.#quiet) this.#tell();
  }

  /** Whether the page at a plan position may lay its text out now. */
  allows(position: number): boolean {
    if (this.#holding) return true;
    if (!this.#quiet) return false;
    const item = this.#items[position];
    if (!item) return true;
    // Near: within half a view of what shows.
    const margin = this.#height / 2;
    return item.top + item.height >= this.#top - margin && item.top <= this.#top + this.#height + margin;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  dispose(): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
  }

  #tell(): void {
    for (const listener of [...this.#listeners]) listener();
  }
}

const never = () => () => {};

function afterFrame(call: () => void): void {
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(call);
  else setTimeout(call, 16);
}

/** Whether the page at `position` lays its text out: once allowed, for as long as it stays mounted. */
export function useTextAllowed(gate: TextGate | undefined, position: number): boolean {
  const allowed = useRef(false);
  const now = useSyncExternalStore(
    gate ? gate.subscribe : never,
    () => allowed.current || !gate || gate.allows(position),
  );
  if (now) allowed.current = true;
  return now;
}

/**
 * The view's gate, told the laid-out pages on every render and that they were
 * laid out anew after each new layout; a button let go anywhere in the window
 * ends a hold. The view tells it its offsets and the presses in it.
 */
export function useViewTextGate(layout: Layout, viewHeight: number): TextGate {
  const [gate] = useState(() => new TextGate());
  gate.place(layout.items, viewHeight);
  useEffect(() => gate.relaid(), [gate, layout, viewHeight]);
  useEffect(() => {
    const letGo = () => gate.hold(false);
    window.addEventListener("pointerup", letGo);
    window.addEventListener("pointercancel", letGo);
    return () => {
      window.removeEventListener("pointerup", letGo);
      window.removeEventListener("pointercancel", letGo);
      gate.dispose();
    };
  }, [gate]);
  return gate;
}
