// Small page pictures for the side column, the contact sheet and the page
// grid of one tab: one prioritised queue that renders the pages the user can
// see, nearest first, one at a time, and a least-recently-used cache. Keys
// carry the page's edit counter, so a page changed by a live edit is drawn
// anew. Pictures the lists show now are never evicted.
import type { DocumentHandle } from "../engine/documentHandle";
import { makePicture as defaultMakePicture, type Picture, type PictureMaker } from "../shared/raster";
import { RANK_THUMBNAILS, renderQueue as defaultQueue, type RenderQueue } from "../view/pictures/renderQueue";

/**
 * Enough for what the largest window shows at once: a 4K window's page grid
 * (21 columns of 13 rows of cells near the view) beside a side column.
 */
export const THUMBNAIL_CAPACITY = 320;
/** The pump yields to the event loop after this much work. */
export const PUMP_SLICE_MS = 8;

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

type Listener = (key: string, picture: Picture) => void;

export class ThumbnailRenderer {
  readonly #capacity: number;
  readonly #queue: RenderQueue;
  readonly #makePicture: PictureMaker;
  readonly #now: () => number;
  readonly #documents = new Map<number, ThumbnailSource>();
  readonly #cache = new Map<string, Picture>();
  readonly #pending = new Map<string, ThumbnailRequest & { order: number }>();
  readonly #listeners = new Set<Listener>();
  /** Keys of the last request list: on screen now, never evicted. */
  #shown = new Set<string>();
  #order = 0;
  #pumping = false;
  #generation = 0;

  constructor(options: ThumbnailOptions = {}) {
    this.#capacity = options.capacity ?? THUMBNAIL_CAPACITY;
    this.#queue = options.queue ?? defaultQueue;
    this.#makePicture = options.makePicture ?? defaultMakePicture;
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

  /** Replaces every pending request by the uncached ones of `list`, and starts the pump. */
  request(list: readonly ThumbnailRequest[]): void {
    this.#pending.clear();
    this.#shown = new Set(list.map((request) => request.key));
    for (const request of list) {
      if (this.#cache.has(request.key)) continue;
      this.#pending.set(request.key, { ...request, order: (this.#order += 1) });
    }
    void this.#pump();
  }

  /** Empties the pending set and the cache (every picture released). */
  clear(): void {
    this.#generation += 1;
    this.#pending.clear();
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
      if (!best || request.priority < best.priority || (request.priority === best.priority && request.order < best.order)) best = request;
    }
    if (best) this.#pending.delete(best.key);
    return best;
  }

  async #pump(): Promise<void> {
    if (this.#pumping) return;
    this.#pumping = true;
    try {
      let sliceStart = this.#now();
      for (let request = this.#takeNext(); request; request = this.#takeNext()) {
        const handle = this.#documents.get(request.source);
        if (!handle) continue;
        const generation = this.#generation;
        try {
          const { pageIndex, width, priority } = request;
          const page = await this.#queue.schedule({
            rank: () => RANK_THUMBNAILS + priority,
            run: (signal) => handle.renderPage(pageIndex, { kind: "width", width }, signal),
          });
          // The kept copy is made while the next page renders: the backend is not kept waiting.
          const key = request.key;
          this.#makePicture(page).then(
            (picture) => {
              if (generation !== this.#generation) picture.close();
              else {
                this.#store(key, picture);
                for (const listener of [...this.#listeners]) listener(key, picture);
              }
            },
            () => undefined,
          );
        } catch {
          // a failed render is dropped; the row keeps its placeholder
        }
        if (this.#now() - sliceStart > PUMP_SLICE_MS) {
          await new Promise((resume) => setTimeout(resume, 0));
          sliceStart = this.#now();
        }
      }
    } finally {
      this.#pumping = false;
    }
  }
}
