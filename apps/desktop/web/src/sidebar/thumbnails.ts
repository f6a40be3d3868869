// Small page pictures for the side column, the contact sheet and the page
// grid of one tab: one prioritised queue that renders the pages the user can
// see, nearest first, one at a time, and a least-recently-used cache. Keys
// carry the page's edit counter, so a page changed by a live edit is drawn
// anew. Pictures the lists show now are never evicted.
//
// The backend renders one command at a time, in the order they arrive; the
// trip of a request and of its answer takes longer than drawing a small page.
// So the next thumbnail is sent while one renders: the backend goes from one
// to the next without waiting for the page in between.
//
// A page that cannot be drawn is remembered with its error, so its row can
// say so instead of a blank; it is not asked again until the page changes
// (a new key) or the renderer is cleared.
import type { DocumentHandle } from "../engine/documentHandle";
import type { RenderedPage } from "../engine/render";
import { PdfEngineError } from "../engine/errors";
import { keepPixels, type Picture, type PictureMaker } from "../shared/raster";
import { RANK_THUMBNAILS, renderQueue as defaultQueue, type RenderQueue } from "../view/pictures/renderQueue";

/**
 * Enough for what the largest window shows at once: a 4K window's page grid
 * (21 columns of 13 rows of cells near the view) beside a side column.
 */
export const THUMBNAIL_CAPACITY = 320;
/** The pump yields to the event loop after this much work without reaching it. */
const PUMP_SLICE_MS = 8;
/** Thumbnails sent to the backend at once: one rendering, the next one waiting behind it. */
const THUMBNAILS_IN_FLIGHT = 2;

/** "source:pageIndex:width", and ":r<revision>" once the page was edited live. */
export function thumbKey(source: number, pageIndex: number, width: number, revision = 0): string {
  return revision ? `${source}:${pageIndex}:${width}:r${revision}` : `${source}:${pageIndex}:${width}`;
}

export type ThumbnailRequest = { key: string; source: number; pageIndex: number; width: number; priority: number };

export type ThumbnailSource = Pick<DocumentHandle, "sourceId" | "renderPage">;

export type ThumbnailOptions = {
  capacity?: number;
  queue?: RenderQueue;
  makePicture?: PictureMaker;
  now?: () => number;
};

const isCancel = (error: unknown) => error instanceof PdfEngineError && error.code === "cancelled";

type Listener = (key: string, picture: Picture) => void;
type FailureListener = (key: string, error: unknown) => void;

export class ThumbnailRenderer {
  readonly #capacity: number;
  readonly #queue: RenderQueue;
  readonly #makePicture: PictureMaker;
  readonly #now: () => number;
  readonly #documents = new Map<number, ThumbnailSource>();
  readonly #cache = new Map<string, Picture>();
  readonly #pending = new Map<string, ThumbnailRequest & { order: number }>();
  /** Keys sent and not stored yet, with the generation they were sent in: never asked for twice. */
  readonly #inFlight = new Map<string, number>();
  readonly #listeners = new Set<Listener>();
  readonly #failureListeners = new Set<FailureListener>();
  /** Keys whose page could not be drawn, with the error. */
  readonly #failed = new Map<string, unknown>();
  /** Keys of the last request list: on screen now, never evicted. */
  #shown = new Set<string>();
  #order = 0;
  #running = 0;
  /** When the pump's current stretch of work without an event loop turn began, or null after a turn. */
  #sliceStart: number | null = null;
  #resumeTimer: ReturnType<typeof setTimeout> | null = null;
  #generation = 0;

  constructor(options: ThumbnailOptions = {}) {
    this.#capacity = options.capacity ?? THUMBNAIL_CAPACITY;
    this.#queue = options.queue ?? defaultQueue;
    this.#makePicture = options.makePicture ?? keepPixels;
    this.#now = options.now ?? (() => performance.now());
  }

  addDocument(handle: ThumbnailSource): void {
    this.#documents.set(handle.sourceId, handle);
  }

  removeDocument(sourceId: number): void {
    this.#documents.delete(sourceId);
  }

  /** The cached picture of a key (now the most recently used), or null. */
  get(key: string): Picture | null {
    const picture = this.#cache.get(key);
    if (!picture) return null;
    this.#cache.delete(key);
    this.#cache.set(key, picture);
    return picture;
  }

  subscribe(listener: Listener): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  /** Listens for pages that could not be drawn: the key and the error. */
  subscribeFailures(listener: FailureListener): () => void {
    this.#failureListeners.add(listener);
    return () => this.#failureListeners.delete(listener);
  }

  /** Why the page of `key` could not be drawn, or undefined when it did not fail. */
  failure(key: string): unknown {
    return this.#failed.get(key);
  }

  /** Replaces every pending request by those of `list` neither cached, failed nor on their way, and starts the pump. */
  request(list: readonly ThumbnailRequest[]): void {
    this.#pending.clear();
    this.#shown = new Set(list.map((request) => request.key));
    for (const request of list) {
      if (this.#cache.has(request.key) || this.#inFlight.has(request.key) || this.#failed.has(request.key)) continue;
      this.#pending.set(request.key, { ...request, order: (this.#order += 1) });
    }
    this.#pump();
  }

  /** Empties the pending set and the cache (every picture released). */
  clear(): void {
    this.#generation += 1;
    this.#pending.clear();
    this.#inFlight.clear();
    this.#failed.clear();
    this.#shown = new Set();
    for (const picture of this.#cache.values()) picture.close();
    this.#cache.clear();
  }

  get size(): number {
    return this.#cache.size;
  }

  get pendingCount(): number {
    return this.#pending.size;
  }

  #store(key: string, picture: Picture): void {
    const before = this.#cache.get(key);
    if (before && before !== picture) before.close();
    this.#cache.delete(key);
    this.#cache.set(key, picture);
    if (this.#cache.size <= this.#capacity) return;
    for (const [old, kept] of this.#cache) {
      if (this.#cache.size <= this.#capacity) break;
      if (this.#shown.has(old)) continue;
      kept.close();
      this.#cache.delete(old);
    }
  }

  #takeNext(): ThumbnailRequest | null {
    let best: (ThumbnailRequest & { order: number }) | null = null;
    for (const request of this.#pending.values()) {
      if (
        !best ||
        request.priority < best.priority ||
        (request.priority === best.priority && request.order < best.order)
      )
        best = request;
    }
    if (best) this.#pending.delete(best.key);
    return best;
  }

  // Sends requests, best first, until THUMBNAILS_IN_FLIGHT are out; each
  // one settled sends the next at once. Answers that come from the backend
  // pass through the event loop anyway; only a run settled without it (a
  // closed document refusing every page) is broken up by a timer.
  #pump(): void {
    if (this.#resumeTimer !== null) return;
    if (this.#sliceStart === null) {
      this.#sliceStart = this.#now();
      setTimeout(() => (this.#sliceStart = null), 0);
    } else if (this.#now() - this.#sliceStart > PUMP_SLICE_MS) {
      this.#resumeTimer = setTimeout(() => {
        this.#resumeTimer = null;
        this.#sliceStart = null;
        this.#pump();
      }, 0);
      return;
    }
    while (this.#running < THUMBNAILS_IN_FLIGHT) {
      const request = this.#takeNext();
      if (!request) return;
      const handle = this.#documents.get(request.source);
      if (!handle) continue;
      this.#running += 1;
      void this.#render(handle, request).finally(() => {
        this.#running -= 1;
        this.#pump();
      });
    }
  }

  async #render(handle: ThumbnailSource, request: ThumbnailRequest): Promise<void> {
    const generation = this.#generation;
    const { key, pageIndex, width, priority } = request;
    this.#inFlight.set(key, generation);
    // Landed, the key is no longer on its way.
    const landed = () => {
      if (this.#inFlight.get(key) === generation) this.#inFlight.delete(key);
    };
    let page: RenderedPage;
    try {
      page = await this.#queue.schedule({
        rank: () => RANK_THUMBNAILS + priority,
        run: (signal) => handle.renderPage(pageIndex, { kind: "width", width }, signal),
      });
    } catch (error) {
      landed();
      // A render given up (the document closing) is no fault of the page.
      if (generation !== this.#generation || isCancel(error)) return;
      this.#failed.set(key, error);
      for (const listener of [...this.#failureListeners]) listener(key, error);
      return;
    }
    // The picture is kept once the next page is on its way: the backend is not kept waiting.
    this.#makePicture(page).then((picture) => {
      landed();
      if (generation !== this.#generation) picture.close();
      else {
        this.#store(key, picture);
        for (const listener of [...this.#listeners]) listener(key, picture);
      }
    }, landed);
  }
}
