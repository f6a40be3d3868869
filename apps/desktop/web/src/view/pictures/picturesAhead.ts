// Whole-page pictures asked for before their page is mounted. When the
// reader names a page to go to (a key, a click in the side column), the view
// knows its size at once, while the page itself is mounted only once the tree
// has rendered again and the view has scrolled: asking then, the backend
// would start a frame or more later. The page, once mounted, takes the
// answer on its way instead of asking again; an answer no page took is kept
// in the store of whole-page pictures, where a page mounted later finds it.
import type { DocumentHandle } from "../../engine/documentHandle";
import type { RenderedPage } from "../../engine/render";
import { keepAnswerPixels, type PictureMaker } from "../../shared/raster";
import { renderQueue as defaultQueue, RANK_VISIBLE, type RenderQueue } from "./renderQueue";
import { pageBitmapStore, type PageBitmapStore } from "./stores";

/** What draws a page: the document, or a stand-in in tests. */
export type PictureSource = Pick<DocumentHandle, "renderPage">;

/** A picture on its way, taken by the page that shows it. */
export type PictureAhead = {
  answer: Promise<RenderedPage>;
  /** Aborts the request while it still waits in the queue. */
  abort: AbortController;
  /** From now on the request ranks as the page that took it. */
  rankBy(rank: () => number): void;
};

type Entry = PictureAhead & { flags: { taken: boolean; sent: boolean } };

export type PicturesAheadDeps = { queue?: RenderQueue; bitmaps?: PageBitmapStore; makePicture?: PictureMaker };

export class PicturesAhead {
  readonly #entries = new Map<string, Entry>();
  readonly #queue: RenderQueue;
  readonly #bitmaps: PageBitmapStore;
  readonly #makePicture: PictureMaker;

  constructor(deps: PicturesAheadDeps = {}) {
    this.#queue = deps.queue ?? defaultQueue;
    this.#bitmaps = deps.bitmaps ?? pageBitmapStore;
    this.#makePicture = deps.makePicture ?? keepAnswerPixels;
  }

  /**
   * Asks for page `pageIndex` (key `pageKey`) `width` pixels wide, ranked as
   * a page in view, unless it is stored or on its way. A page asked for
   * before and still waiting in the queue, not taken by a page, is dropped:
   * the reader has gone on past it.
   */
  ask(handle: PictureSource, pageIndex: number, pageKey: string, width: number): void {
    const id = `${pageKey}@${width}`;
    for (const [other, entry] of this.#entries) {
      if (other !== id && !entry.flags.taken && !entry.flags.sent) entry.abort.abort();
    }
    if (
      this.#entries.has(id) ||
      this.#bitmaps.takePageBitmap(pageKey, width) ||
      this.#bitmaps.failure(pageKey) !== undefined
    )
      return;
    const abort = new AbortController();
    let rank = () => RANK_VISIBLE;
    const flags = { taken: false, sent: false };
    // A free queue sends it within this call.
    const answer = this.#queue.schedule({
      rank: () => rank(),
      signal: abort.signal,
      now: true,
      run: (signal) => {
        flags.sent = true;
        return handle.renderPage(pageIndex, { kind: "width", width }, signal);
      },
    });
    const entry: Entry = { abort, answer, flags, rankBy: (by) => (rank = by) };
    this.#entries.set(id, entry);
    entry.answer.then(
      (page) => {
        this.#entries.delete(id);
        // The page that took it keeps it itself; else the store's picture is
        // the answer's only holder, and gives its buffer back when closed.
        if (entry.flags.taken) return;
        void this.#makePicture(page).then((picture) => this.#bitmaps.putPageBitmap(pageKey, width, picture));
      },
      () => {
        if (this.#entries.get(id) === entry) this.#entries.delete(id);
      },
    );
  }

  /** The picture of `pageKey` `width` pixels wide on its way and not taken yet, now taken; or null. */
  take(pageKey: string, width: number): PictureAhead | null {
    const entry = this.#entries.get(`${pageKey}@${width}`);
    if (!entry || entry.flags.taken || entry.abort.signal.aborted) return null;
    entry.flags.taken = true;
    return entry;
  }

  /** Pictures on their way (tests). */
  get size(): number {
    return this.#entries.size;
  }
}

/** The pictures asked for ahead by every page view of the page. */
export const picturesAhead = new PicturesAhead();
