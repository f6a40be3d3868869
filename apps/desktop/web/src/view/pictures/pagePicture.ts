// The pictures of one mounted page: the base picture (whole, or modest for a
// page shown large) and, for large pages, a sharp tile of the visible part
// planned when scrolling pauses. Every request goes through the page-wide
// render queue and is tied to the page's key and mount: a stale answer is
// dropped. A failed tile answers its plan, so it is asked for again only
// once the plan changes.
import { PdfEngineError } from "../../engine/errors";
import type { RenderedPage } from "../../engine/render";
import { turnedSize } from "../../shared/geometry";
import { keepAnswerPixels, keepPixels, type Picture, type PictureMaker } from "../../shared/raster";
import { picturePlan, planRegion, SETTLE_MS, type PicturePlan, type Region, type Visible } from "./planning";
import { picturesAhead, type PictureSource, type PicturesAhead } from "./picturesAhead";
import { renderQueue as defaultQueue, type RenderQueue } from "./renderQueue";
import { pageBitmapStore, regionStore, type PageBitmapStore, type RegionStore } from "./stores";

const isEngineCancel = (error: unknown) => error instanceof PdfEngineError && error.code === "cancelled";

export type PagePictureInput = {
  handle: PictureSource | null;
  pageIndex: number;
  /** The planned turn: 0, 90, 180 or 270. */
  rotationDeg: number;
  /** The page box, CSS pixels. */
  width: number;
  height: number;
  pageKey: string;
  /** Device pixels per CSS pixel. */
  ratio: number;
};

/** What the controller needs of the page on screen. */
export type PagePictureView = {
  /** Draws into the base canvas; false when nothing could be drawn. */
  drawBase(picture: RenderedPage | Picture): boolean;
  /** Draws into the tile canvas and places it over `region`. */
  drawTile(picture: RenderedPage | Picture, region: Region): void;
  hideTile(): void;
  /** The visible part of the unturned page box, CSS pixels; null when none. */
  measureVisible(): Visible | null;
  /** Queue rank of a request for this page now. */
  rank(kind: "base" | "tile"): number;
  /** The base picture is drawn, or failed with `error`. */
  changed(state: PictureState): void;
};

export type PictureState = { drawn: boolean; error: string | null };

export type PagePictureDeps = {
  queue?: RenderQueue;
  regions?: RegionStore;
  bitmaps?: PageBitmapStore;
  /** Pictures asked for before their page was mounted. */
  ahead?: PicturesAhead;
  makePicture?: PictureMaker;
  /**
   * Keeps a tile's answer. By default its pixels as they came: a copy made as
   * a browser bitmap is one synchronous copy of all of them, in the frame the
   * tile arrives in, and a kept tile is drawn again by putting its pixels.
   * Its buffer is not given back: a tile may still be drawn a band at a time
   * after it is kept.
   */
  keepTile?: PictureMaker;
};

export class PagePicture {
  readonly #view: PagePictureView;
  readonly #queue: RenderQueue;
  readonly #regions: RegionStore;
  readonly #bitmaps: PageBitmapStore;
  readonly #ahead: PicturesAhead;
  readonly #makePicture: PictureMaker;
  readonly #keepTile: PictureMaker;
  #input: PagePictureInput | null = null;
  #plan: PicturePlan | null = null;
  #state: PictureState = { drawn: false, error: null };
  #disposed = false;
  // base picture
  #baseWidth = 0;
  #baseGen = 0;
  #baseAbort: AbortController | null = null;
  // tiles
  #region: Region | null = null;
  #answered: Region | null = null;
  #tileGen = 0;
  #tileAbort: AbortController | null = null;
  #tileInFlight = false;
  #settled = true;
  #planQueued = false;
  #timer: ReturnType<typeof setTimeout> | null = null;

  constructor(view: PagePictureView, deps: PagePictureDeps = {}) {
    this.#view = view;
    this.#queue = deps.queue ?? defaultQueue;
    this.#regions = deps.regions ?? regionStore;
    this.#bitmaps = deps.bitmaps ?? pageBitmapStore;
    this.#ahead = deps.ahead ?? picturesAhead;
    this.#makePicture = deps.makePicture ?? keepAnswerPixels;
    this.#keepTile = deps.keepTile ?? keepPixels;
  }

  get state(): PictureState {
    return this.#state;
  }

  /** The region planned now (tests). */
  get plannedRegion(): Region | null {
    return this.#region;
  }

  update(input: PagePictureInput): void {
    if (this.#disposed) return;
    const before = this.#input;
    const plan = picturePlan(input.rotationDeg, input.width, input.height, input.ratio);
    const beforePlan = this.#plan;
    this.#input = input;
    this.#plan = plan;
    const newKey =
      !before ||
      before.pageKey !== input.pageKey ||
      before.handle !== input.handle ||
      before.pageIndex !== input.pageIndex ||
      before.rotationDeg !== input.rotationDeg;
    if (newKey) this.#forgetTiles();
    // A page going over to tiles (zoomed in) keeps a wider base it already has,
    // stretched until the tile is there: asking for the narrower base would
    // make the sharp tile wait behind a second render of the whole page.
    const keepsBase = !newKey && plan.tiled && this.#baseWidth >= plan.baseWidth;
    if (newKey || (plan.baseWidth !== this.#baseWidth && !keepsBase)) this.#requestBase(plan.baseWidth);
    if (!plan.tiled) {
      this.#stopTiles();
      return;
    }
    const sheetChanged = !beforePlan || beforePlan.sheetWidth !== plan.sheetWidth;
    const sizeChanged = !before || before.width !== input.width || before.height !== input.height;
    if (newKey || sheetChanged || sizeChanged) this.#trigger(sheetChanged);
  }

  /** The view's scroll offsets changed. */
  scrolled(): void {
    if (!this.#disposed && this.#plan?.tiled) this.#trigger(true);
  }

  dispose(): void {
    this.#disposed = true;
    this.#baseAbort?.abort();
    this.#tileAbort?.abort();
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
  }

  #setState(state: PictureState): void {
    this.#state = state;
    this.#view.changed(state);
  }

  #requestBase(width: number): void {
    this.#baseAbort?.abort();
    this.#baseAbort = null;
    const gen = (this.#baseGen += 1);
    this.#baseWidth = width;
    const input = this.#input!;
    if (!input.handle) return;
    // A tiled page mounted again takes a wider whole picture it left in the
    // store (it was shown smaller), stretched until its tile is there.
    const stored =
      this.#bitmaps.takePageBitmap(input.pageKey, width) ??
      (this.#plan?.tiled ? this.#bitmaps.takeWiderPageBitmap(input.pageKey, width) : null);
    if (stored && this.#view.drawBase(stored)) {
      this.#baseWidth = stored.width;
      this.#setState({ drawn: true, error: null });
      return;
    }
    const failed = this.#bitmaps.failure(input.pageKey);
    if (failed !== undefined) {
      this.#setState({ drawn: false, error: failed });
      return;
    }
    const { handle, pageIndex, pageKey } = input;
    const rank = () => this.#view.rank("base");
    // The picture asked for when the page was gone to, before it was mounted.
    const ahead = this.#ahead.take(pageKey, width);
    ahead?.rankBy(rank);
    const abort = ahead?.abort ?? new AbortController();
    this.#baseAbort = abort;
    const answer =
      ahead?.answer ??
      this.#queue.schedule({
        rank,
        signal: abort.signal,
        run: (signal) => handle.renderPage(pageIndex, { kind: "width", width }, signal),
      });
    answer.then(
      (page) => {
        if (gen !== this.#baseGen || this.#disposed) return;
        this.#view.drawBase(page);
        this.#setState({ drawn: true, error: null });
        // Kept at once (keeping the pixels copies nothing), so that a page
        // dropped in the frame its picture came in finds it when mounted again.
        // The picture drawn is the answer's only reader from here on: its
        // buffer goes back for a later picture when the picture is closed.
        void this.#makePicture(page).then((picture) => {
          if (this.#input?.pageKey !== pageKey) picture.close();
          else this.#bitmaps.putPageBitmap(pageKey, width, picture);
        });
      },
      (error: unknown) => {
        if (gen !== this.#baseGen || this.#disposed || isEngineCancel(error)) return;
        this.#bitmaps.noteFailure(pageKey, String(error));
        this.#setState({ drawn: false, error: String(error) });
      },
    );
  }

  #forgetTiles(): void {
    this.#tileGen += 1;
    this.#tileAbort?.abort();
    this.#tileAbort = null;
    this.#tileInFlight = false;
    this.#region = null;
    this.#answered = null;
    this.#view.hideTile();
  }

  #stopTiles(): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
    this.#settled = true;
    if (this.#region || this.#answered || this.#tileInFlight) this.#forgetTiles();
  }

  // Plans at once when the page is settled; a scroll or a new sheet width
  // unsettles it until SETTLE_MS pass quietly, and settling plans again.
  #trigger(unsettles: boolean): void {
    if (this.#settled) this.#planSoon();
    if (!unsettles) return;
    this.#settled = false;
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = setTimeout(() => {
      this.#timer = null;
      this.#settled = true;
      this.#planNow();
    }, SETTLE_MS);
  }

  // Planned once the code that made the change has run: after a zoom the view
  // moves its scroll offsets only when the pages have their new sizes, and the
  // plan is for where the page lies then, not for a spot it never shows.
  #planSoon(): void {
    if (this.#planQueued) return;
    this.#planQueued = true;
    queueMicrotask(() => {
      this.#planQueued = false;
      this.#planNow();
    });
  }

  #planNow(): void {
    const input = this.#input;
    const plan = this.#plan;
    if (this.#disposed || !input || !plan?.tiled) return;
    const { width: boxWidth, height: boxHeight } = turnedSize(input, input.rotationDeg);
    this.#region = planRegion(this.#region, this.#view.measureVisible(), boxWidth, boxHeight, plan.sheetWidth);
    this.#serve();
  }

  #serve(): void {
    const region = this.#region;
    const input = this.#input;
    if (!region || !input?.handle || region === this.#answered || this.#tileInFlight || this.#disposed) return;
    // No part of a page that could not be drawn whole is asked for.
    if (this.#bitmaps.failure(input.pageKey) !== undefined) return;
    const { handle, pageIndex, pageKey } = input;
    const found = this.#regions.takeRegion(pageKey, region);
    if (found) {
      this.#view.drawTile(found.bitmap, found);
      this.#answered = region;
      return;
    }
    const gen = this.#tileGen;
    const abort = new AbortController();
    this.#tileAbort = abort;
    this.#tileInFlight = true;
    this.#queue
      .schedule({
        rank: () => this.#view.rank("tile"),
        signal: abort.signal,
        run: (signal) =>
          handle.renderPage(
            pageIndex,
            {
              kind: "region",
              fullWidth: region.sheetWidth,
              x: region.x,
              y: region.y,
              width: region.width,
              height: region.height,
            },
            signal,
          ),
      })
      .then(
        (page) => {
          if (gen !== this.#tileGen || this.#disposed) return;
          const drawn = { ...region, width: page.width, height: page.height };
          this.#view.drawTile(page, drawn);
          void this.#keepTile(page).then((picture) => {
            if (gen !== this.#tileGen || this.#disposed) picture.close();
            else this.#regions.putRegion(pageKey, { ...drawn, bitmap: picture });
          });
        },
        () => undefined,
      )
      .finally(() => {
        if (gen !== this.#tileGen) return;
        // Answered or failed, the plan is served; a changed plan is served next.
        this.#answered = region;
        this.#tileInFlight = false;
        this.#tileAbort = null;
        this.#serve();
      });
  }
}
