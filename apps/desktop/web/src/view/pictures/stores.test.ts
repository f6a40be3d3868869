import { describe, expect, it } from "vitest";
import type { Picture } from "../../shared/raster";
import { RegionCache } from "./regionCache";
import { PageBitmapStore, RegionStore } from "./stores";

function picture(width: number, height: number): Picture & { closes: number } {
  return {
    width,
    height,
    closes: 0,
    get closed() {
      return this.closes > 0;
    },
    close() {
      this.closes += 1;
    },
    drawInto() {},
  };
}

const tile = (x: number, y: number, width: number, height: number, sheetWidth = 4000) => ({
  sheetWidth,
  x,
  y,
  width,
  height,
  bitmap: picture(width, height),
});

describe("RegionCache", () => {
  it("finds the newest entry that contains the asked region at the same sheet width, and makes it the newest", () => {
    const cache = new RegionCache(1_000_000);
    const big = tile(0, 0, 500, 500);
    const small = tile(100, 100, 100, 100);
    cache.положить(big);
    cache.положить(small);
    expect(cache.взять({ sheetWidth: 4000, x: 120, y: 120, width: 50, height: 50 })).toBe(small);
    expect(cache.взять({ sheetWidth: 4000, x: 300, y: 300, width: 50, height: 50 })).toBe(big);
    expect(cache.взять({ sheetWidth: 8000, x: 300, y: 300, width: 50, height: 50 })).toBeNull();
    expect(cache.взять({ sheetWidth: 4000, x: 450, y: 450, width: 100, height: 10 })).toBeNull();
    // big was used last: a new entry over the limit pushes out small first.
    cache.положить(tile(0, 0, 900, 1000));
    expect(small.bitmap.closes).toBe(1);
    expect(big.bitmap.closes).toBe(1);
    expect(cache.size).toBe(1);
  });

  it("keeps its newest entry even when that alone is over the limit", () => {
    const cache = new RegionCache(100);
    const huge = tile(0, 0, 50, 50);
    cache.положить(huge);
    expect(cache.пикселей()).toBe(2500);
    expect(huge.bitmap.closes).toBe(0);
    cache.очистить();
    expect(huge.bitmap.closes).toBe(1);
    expect(cache.пикселей()).toBe(0);
  });
});

describe("the region store", () => {
  it("clears the least recently used page key's tiles when all tiles pass the budget", () => {
    const store = new RegionStore(30_000, 20_000);
    const a = tile(0, 0, 100, 100);
    const b = tile(0, 0, 100, 100);
    store.putRegion("1:0:0", a);
    store.putRegion("1:1:0", b);
    expect(store.takeRegion("1:0:0", { sheetWidth: 4000, x: 10, y: 10, width: 5, height: 5 })).toBe(a);
    store.putRegion("1:2:0", tile(0, 0, 100, 150));
    expect(b.bitmap.closes).toBe(1);
    expect(a.bitmap.closes).toBe(0);
    expect(store.takeRegion("1:1:0", { sheetWidth: 4000, x: 10, y: 10, width: 5, height: 5 })).toBeNull();
  });
});

describe("the page picture store", () => {
  it("keys pictures by page key and width, releases a replaced one and trims by area", () => {
    const store = new PageBitmapStore(1_000_000);
    const first = picture(500, 700);
    const again = picture(500, 700);
    store.putPageBitmap("1:0:0", 500, first);
    store.putPageBitmap("1:0:0", 500, again);
    expect(first.closes).toBe(1);
    expect(store.takePageBitmap("1:0:0", 500)).toBe(again);
    expect(store.takePageBitmap("1:0:0", 600)).toBeNull();
    expect(store.takePageBitmap("1:0:1", 500)).toBeNull();
    const other = picture(500, 700);
    store.putPageBitmap("1:1:0", 500, other);
    const third = picture(500, 700);
    store.putPageBitmap("1:2:0", 500, third);
    expect(again.closes).toBe(1);
    expect(other.closes).toBe(0);
    expect(store.pixels()).toBe(700_000);
  });
});
