// Whether a page view is being scrolled. Work that would lengthen a scrolled
// frame (laying out the text layer of a page that comes into view: hundreds
// of placed runs at once) waits until the view has been still for a moment.

/** How long the view stays still before waiting work runs. */
export const QUIET_MS = 150;

export class ScrollQuiet {
  readonly #quietMs: number;
  readonly #waiting = new Set<() => void>();
  #timer: ReturnType<typeof setTimeout> | null = null;

  constructor(quietMs = QUIET_MS) {
    this.#quietMs = quietMs;
  }

  get scrolling(): boolean {
    return this.#timer !== null;
  }

  /** The view moved: waiting work waits until it has been still for the quiet time. */
  scrolled(): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = setTimeout(() => {
      this.#timer = null;
      const waiting = [...this.#waiting];
      this.#waiting.clear();
      for (const work of waiting) work();
    }, this.#quietMs);
  }

  /** Runs `work` now when the view is still, else once it is; answers a function that drops it. */
  whenQuiet(work: () => void): () => void {
    if (this.#timer === null) {
      work();
      return () => undefined;
    }
    this.#waiting.add(work);
    return () => this.#waiting.delete(work);
  }

  dispose(): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
    this.#waiting.clear();
  }
}
