// One queue in front of the engine adapter for every picture of the page
// (page pictures, tiles and thumbnails of all tabs). The backend answers one
// command at a time, so sending everything at once would only make the
// visible pages wait behind pages far away: the queue keeps a few requests
// in flight and, each time one finishes, sends the job that ranks lowest
// right then (visible pages first). Jobs asked for in one go (the pages
// mounted by one jump) are ranked together: the queue sends once the code
// that asked has run, so the page in view goes out before the page above
// it. Thumbnails never hold every place: a page picture asked for while
// they fill the queue goes out at once, one place beyond the rest, instead
// of waiting for a thumbnail to come back. A job whose signal is aborted
// before it is sent leaves the queue without reaching the backend. While a
// page on screen waits for its picture, and until the frame it is drawn in
// is painted, nothing else is sent: after a jump, the page above the one in
// view and the side column's thumbnails would otherwise arrive while the
// page in view is drawn, and their pixels would lengthen the frames before
// it shows.
import { PdfEngineError } from "../../engine/errors";
import { afterPaint as defaultAfterPaint, type AfterPaint } from "./afterPaint";

export type RenderJob<T> = {
  /** Smaller goes first; read when the job is chosen, so it follows scrolling. */
  rank: () => number;
  run: (signal: AbortSignal | undefined) => Promise<T>;
  signal?: AbortSignal;
  /**
   * Sent at once when a place is free, not once the code that asked has run:
   * the picture of a page gone to leaves before the page's tree is rendered.
   */
  now?: boolean;
};

type Waiting = {
  job: RenderJob<unknown>;
  order: number;
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
  onAbort?: () => void;
};

/** Requests kept in flight: one being rendered, one ready behind it. */
const IN_FLIGHT = 2;

/** Ranks: a visible page's picture, a visible page's tile, then by distance; thumbnails after every page. */
export const RANK_VISIBLE = 0;
export const RANK_TILE = 1;
/** Ranks from here on are for what is not on screen. */
export const RANK_OFF_SCREEN = 2;
export const RANK_THUMBNAILS = 1_000_000;

function cancelled(): PdfEngineError {
  return new PdfEngineError("cancelled", "Операция отменена");
}

export class RenderQueue {
  readonly #waiting: Waiting[] = [];
  readonly #limit: number;
  readonly #afterPaint: AfterPaint;
  #inFlight = 0;
  /** Jobs in flight for what is on screen (ranked below RANK_OFF_SCREEN when sent). */
  #shownInFlight = 0;
  /** An answer for the screen came; the rest waits until it is painted. */
  #awaitingPaint = false;
  /** Jobs in flight ranked among the pages (below RANK_THUMBNAILS). */
  #pagesInFlight = 0;
  /** Page jobs answered (or failed) since the queue was made. */
  #pagesDone = 0;
  readonly #servedWaiters = new Set<{ since: number; done: () => void }>();
  readonly #shownWaiters = new Set<() => void>();
  #order = 0;
  #pumpQueued = false;
  /** Jobs sent to the backend since the queue was made (benchmarks read it). */
  sent = 0;

  constructor(limit = IN_FLIGHT, afterPaint: AfterPaint = defaultAfterPaint) {
    this.#limit = Math.max(1, limit);
    this.#afterPaint = afterPaint;
  }

  get inFlight(): number {
    return this.#inFlight;
  }

  get waiting(): number {
    return this.#waiting.length;
  }

  /**
   * Resolves once a page picture asked for after this call has been answered
   * and no other waits or runs (the pages on screen are drawn), or after
   * `limitMs` when no picture comes (nothing on screen to draw). For work
   * that should reach the backend after the pictures.
   */
  pagesServed(limitMs: number): Promise<void> {
    return new Promise((resolve) => {
      const waiter = {
        since: this.#pagesDone,
        done: () => {
          clearTimeout(timer);
          this.#servedWaiters.delete(waiter);
          resolve();
        },
      };
      const timer = setTimeout(waiter.done, limitMs);
      this.#servedWaiters.add(waiter);
    });
  }

  /**
   * Resolves once the frame being prepared now is painted and, after it,
   * once no page on screen waits for its picture and the frame that shows
   * the last one is painted; or after `limitMs` (a page that takes long to
   * draw). For work that should not lengthen the frames that show a page
   * gone to.
   */
  shownPainted(limitMs: number): Promise<void> {
    return new Promise((resolve) => {
      let pending = true;
      const done = () => {
        if (!pending) return;
        pending = false;
        clearTimeout(timer);
        this.#shownWaiters.delete(done);
        resolve();
      };
      const timer = setTimeout(done, limitMs);
      this.#afterPaint(() => {
        this.#shownWaiters.add(done);
        this.#tellShown();
      });
    });
  }

  #tellShown(): void {
    if (this.#shownWaiters.size === 0 || this.#shownInFlight > 0 || this.#awaitingPaint) return;
    if (this.#waiting.some((entry) => safeRank(entry) < RANK_OFF_SCREEN)) return;
    for (const done of [...this.#shownWaiters]) done();
  }

  #tellServed(): void {
    if (this.#servedWaiters.size === 0 || this.#pagesInFlight > 0) return;
    if (this.#waiting.some((entry) => safeRank(entry) < RANK_THUMBNAILS)) return;
    for (const waiter of [...this.#servedWaiters]) if (this.#pagesDone > waiter.since) waiter.done();
  }

  schedule<T>(job: RenderJob<T>): Promise<T> {
    if (job.signal?.aborted) return Promise.reject(cancelled());
    return new Promise<T>((resolve, reject) => {
      const entry: Waiting = {
        job: job as RenderJob<unknown>,
        order: (this.#order += 1),
        resolve: resolve as (value: unknown) => void,
        reject,
      };
      if (job.signal) {
        entry.onAbort = () => {
          const at = this.#waiting.indexOf(entry);
          if (at >= 0) {
            this.#waiting.splice(at, 1);
            reject(cancelled());
            this.#tellShown();
          }
        };
        job.signal.addEventListener("abort", entry.onAbort, { once: true });
      }
      this.#waiting.push(entry);
      if (job.now) this.#pump();
      else this.#queuePump();
    });
  }

  #queuePump(): void {
    if (this.#pumpQueued) return;
    this.#pumpQueued = true;
    queueMicrotask(() => {
      this.#pumpQueued = false;
      this.#pump();
    });
  }

  #pump(): void {
    while (this.#waiting.length > 0) {
      const [at, rank] = this.#lowest();
      const page = rank < RANK_THUMBNAILS;
      const shown = rank < RANK_OFF_SCREEN;
      // The lowest is off screen: nothing on screen waits, but one may still be on its way.
      if (!shown && (this.#shownInFlight > 0 || this.#awaitingPaint)) return;
      const free = page
        ? this.#pagesInFlight < this.#limit && this.#inFlight <= this.#limit
        : this.#inFlight < this.#limit;
      if (!free) return;
      const entry = this.#waiting.splice(at, 1)[0];
      if (entry.onAbort) entry.job.signal!.removeEventListener("abort", entry.onAbort);
      if (entry.job.signal?.aborted) {
        entry.reject(cancelled());
        continue;
      }
      this.#inFlight += 1;
      if (page) this.#pagesInFlight += 1;
      if (shown) this.#shownInFlight += 1;
      this.sent += 1;
      let running: Promise<unknown>;
      try {
        running = entry.job.run(entry.job.signal);
      } catch (error) {
        running = Promise.reject(error);
      }
      running.then(entry.resolve, entry.reject).finally(() => {
        this.#inFlight -= 1;
        if (page) {
          this.#pagesInFlight -= 1;
          this.#pagesDone += 1;
        }
        if (shown) {
          this.#shownInFlight -= 1;
          if (this.#shownInFlight === 0) this.#holdUntilPainted();
        }
        this.#pump();
        this.#tellServed();
      });
    }
  }

  #holdUntilPainted(): void {
    if (this.#awaitingPaint) return;
    this.#awaitingPaint = true;
    this.#afterPaint(() => {
      this.#awaitingPaint = false;
      this.#pump();
      this.#tellServed();
      this.#tellShown();
    });
  }

  /** The waiting job to send next and its rank. */
  #lowest(): [number, number] {
    let best = 0;
    let bestRank = Infinity;
    for (let i = 0; i < this.#waiting.length; i += 1) {
      const entry = this.#waiting[i];
      const rank = safeRank(entry);
      if (rank < bestRank || (rank === bestRank && entry.order < this.#waiting[best].order)) {
        best = i;
        bestRank = rank;
      }
    }
    return [best, bestRank];
  }
}

// A rank that cannot be read, or is not a number, counts as last.
function safeRank(entry: Waiting): number {
  try {
    const rank = entry.job.rank();
    return Number.isNaN(rank) ? Number.POSITIVE_INFINITY : rank;
  } catch {
    return Number.POSITIVE_INFINITY;
  }
}

/** The queue every picture of the page goes through. */
export const renderQueue = new RenderQueue();
