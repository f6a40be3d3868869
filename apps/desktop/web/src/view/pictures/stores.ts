// The two picture stores shared by every page view of the page (all tabs):
// tiles by page key, and whole-page pictures by page key and width. Each is
// an insertion-ordered map used as a least-recently-used list, bounded by
// summed area; each keeps at least its most recent entry.
import type { Picture } from "../../shared/raster";
import { PAGE_BITMAPS_PIXELS, REGION_CACHE_PIXELS, REGIONS_TOTAL_PIXELS, type Region } from "./planning";
import { RegionCache, type CachedRegion } from "./regionCache";

/** Moves a key to the most recent end of an insertion-ordered map. */
function touchKey<K, V>(map: Map<K, V>, key: K): V | undefined {
  const value = map.get(key);
  if (value !== undefined) {
    map.delete(key);
    map.set(key, value);
  }
  return value;
}

/** The page key: document id, page index and that page's edit counter. */
export function bitmapKey(source: number, pageIndex: number, revision: number): string {
  return `${source}:${pageIndex}:${revision}`;
}

export class RegionStore {
  readonly #caches = new Map<string, RegionCache>();
  readonly #total: number;
  readonly #perKey: number;

  constructor(total = REGIONS_TOTAL_PIXELS, perKey = REGION_CACHE_PIXELS) {
    this.#total = total;
    this.#perKey = perKey;
  }

  takeRegion(key: string, region: Region): CachedRegion | null {
    const found = this.#caches.get(key)?.взять(region) ?? null;
    if (found) touchKey(this.#caches, key);
    return found;
  }

  putRegion(key: string, entry: CachedRegion): void {
    let cache = touchKey(this.#caches, key);
    if (!cache) {
      cache = new RegionCache(this.#perKey);
      this.#caches.set(key, cache);
    }
    cache.положить(entry);
    this.trimRegions();
  }

  trimRegions(): void {
    while (this.pixels() > this.#total && this.#caches.size > 1) {
      const oldest = this.#caches.keys().next().value!;
      this.#caches.get(oldest)!.очистить();
      this.#caches.delete(oldest);
    }
  }

  pixels(): number {
    let sum = 0;
    for (const cache of this.#caches.values()) sum += cache.пикселей();
    return sum;
  }

  clear(): void {
    for (const cache of this.#caches.values()) cache.очистить();
    this.#caches.clear();
  }
}

/** Most pages remembered as not drawable. */
const REMEMBERED_FAILURES = 256;

export class PageBitmapStore {
  readonly #bitmaps = new Map<string, Picture>();
  readonly #failures = new Map<string, string>();
  readonly #total: number;

  constructor(total = PAGE_BITMAPS_PIXELS) {
    this.#total = total;
  }

  takePageBitmap(key: string, width: number): Picture | null {
    const picture = touchKey(this.#bitmaps, `${key}@${width}`);
    return picture && !picture.closed ? picture : null;
  }

  /** The narrowest picture of the page key at least `width` wide (touching it), or nothing. */
  takeWiderPageBitmap(key: string, width: number): Picture | null {
    let best: [string, Picture] | null = null;
    const prefix = `${key}@`;
    for (const [id, picture] of this.#bitmaps) {
      if (!id.startsWith(prefix) || picture.closed || picture.width < width) continue;
      if (!best || picture.width < best[1].width) best = [id, picture];
    }
    if (!best) return null;
    touchKey(this.#bitmaps, best[0]);
    return best[1];
  }

  putPageBitmap(key: string, width: number, picture: Picture): void {
    const id = `${key}@${width}`;
    const before = this.#bitmaps.get(id);
    if (before && before !== picture) before.close();
    this.#bitmaps.delete(id);
    this.#bitmaps.set(id, picture);
    this.trimPageBitmaps();
  }

  trimPageBitmaps(): void {
    while (this.pixels() > this.#total && this.#bitmaps.size > 1) {
      const oldest = this.#bitmaps.keys().next().value!;
      this.#bitmaps.get(oldest)!.close();
      this.#bitmaps.delete(oldest);
    }
  }

  pixels(): number {
    let sum = 0;
    for (const picture of this.#bitmaps.values()) sum += picture.width * picture.height;
    return sum;
  }

  /**
   * Why the page of `key` could not be drawn, if it could not. A page is not
   * asked again while unchanged (its key carries its edit counter): a page
   * past the drawing time limit would hold the engine that long each time it
   * came into view or was zoomed.
   */
  failure(key: string): string | undefined {
    return this.#failures.get(key);
  }

  noteFailure(key: string, error: string): void {
    this.#failures.delete(key);
    this.#failures.set(key, error);
    while (this.#failures.size > REMEMBERED_FAILURES) this.#failures.delete(this.#failures.keys().next().value!);
  }

  clear(): void {
    for (const picture of this.#bitmaps.values()) picture.close();
    this.#bitmaps.clear();
    this.#failures.clear();
  }
}

/** The stores every page view shares. */
export const regionStore = new RegionStore();
export const pageBitmapStore = new PageBitmapStore();
