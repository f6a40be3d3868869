// One queue in front of the engine adapter for every picture of the page
// (page pictures, tiles and thumbnails of all tabs). The backend answers one
// command at a time, so sending everything at once would only make the
// visible pages wait behind pages far away: the queue keeps a few requests
// in flight and, each time one finishes, sends the job that ranks lowest
// right then (visible pages first). A job whose signal is aborted before it
// is sent leaves the queue without reaching the backend.
import { PdfEngineError } from "../../engine/errors";

export type RenderJob<T> = {
  /** Smaller goes first; read when the job is chosen, so it follows scrolling. */
  rank: () => number;
  run: (signal: AbortSignal | undefined) => Promise<T>;
  signal?: AbortSignal;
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
export const RANK_THUMBNAILS = 1_000_000;

function cancelled(): PdfEngineError {
  return new PdfEngineError("cancelled", "Операция отменена");
}

export class RenderQueue {
  readonly #waiting: Waiting[] = [];
  readonly #limit: number;
  #inFlight = 0;
  #order = 0;
  /** Jobs sent to the backend since the queue was made (benchmarks read it). */
  sent = 0;

  constructor(limit = IN_FLIGHT) {
    this.#limit = Math.max(1, limit);
  }

  get inFlight(): number {
    return this.#inFlight;
  }

  get waiting(): number {
    return this.#waiting.length;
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
          }
        };
        job.signal.addEventListener("abort", entry.onAbort, { once: true });
      }
      this.#waiting.push(entry);
      this.#pump();
    });
  }

  #pump(): void {
    while (this.#inFlight < this.#limit && this.#waiting.length > 0) {
      const entry = this.#takeLowest();
      if (entry.onAbort) entry.job.signal!.removeEventListener("abort", entry.onAbort);
      if (entry.job.signal?.aborted) {
        entry.reject(cancelled());
        continue;
      }
      this.#inFlight += 1;
      this.sent += 1;
      let running: Promise<unknown>;
      try {
        running = entry.job.run(entry.job.signal);
      } catch (error) {
        running = Promise.reject(error);
      }
      running.then(entry.resolve, entry.reject).finally(() => {
        this.#inFlight -= 1;
        this.#pump();
      });
    }
  }

  #takeLowest(): Waiting {
    let best = 0;
    let bestRank = Infinity;
    for (let i = 0; i < this.#waiting.length; i += 1) {
      const entry = this.#waiting[i];
      let rank = Number.POSITIVE_INFINITY;
      try {
        rank = entry.job.rank();
      } catch {
        // a rank that cannot be read counts as last
      }
      if (Number.isNaN(rank)) rank = Number.POSITIVE_INFINITY;
      if (rank < bestRank || (rank === bestRank && entry.order < this.#waiting[best].order)) {
        best = i;
        bestRank = rank;
      }
    }
    return this.#waiting.splice(best, 1)[0];
  }
}

/** The queue every picture of the page goes through. */
export const renderQueue = new RenderQueue();
