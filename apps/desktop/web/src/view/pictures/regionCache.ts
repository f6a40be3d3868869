// The tiles kept for one page key, oldest first, most recently used last,
// bounded by their summed area. The method names are the system's own.
import type { Picture } from "../../shared/raster";
import { REGION_CACHE_PIXELS, regionContains, type Region } from "./planning";

export type CachedRegion = Region & { bitmap: Picture };

const area = (entry: Region) => entry.width * entry.height;

export class RegionCache {
  readonly #entries: CachedRegion[] = [];
  readonly #limit: number;

  constructor(limit = REGION_CACHE_PIXELS) {
    this.#limit = limit;
  }

  /** The newest entry at the same sheet width that contains `region`, now the most recent; or null. */
  взять(region: Region): CachedRegion | null {
    for (let i = this.#entries.length - 1; i >= 0; i -= 1) {
      const entry = this.#entries[i];
      if (regionContains(entry, region) && !entry.bitmap.closed) {
        this.#entries.splice(i, 1);
        this.#entries.push(entry);
        return entry;
      }
    }
    return null;
  }

  /** Keeps an entry; the oldest ones go (and are released) while the area is over the limit, the newest always stays. */
  положить(entry: CachedRegion): void {
    this.#entries.push(entry);
    while (this.пикселей() > this.#limit && this.#entries.length > 1) this.#entries.shift()!.bitmap.close();
  }

  пикселей(): number {
    return this.#entries.reduce((sum, entry) => sum + area(entry), 0);
  }

  очистить(): void {
    for (const entry of this.#entries.splice(0)) entry.bitmap.close();
  }

  get size(): number {
    return this.#entries.length;
  }
}
