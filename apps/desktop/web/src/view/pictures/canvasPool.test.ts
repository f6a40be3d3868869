import { describe, expect, it } from "vitest";
import { CanvasPool, shown } from "./canvasPool";

describe("the pool of page canvases", () => {
  it("hands a canvas given back to the next page, hidden until drawn", () => {
    const pool = new CanvasPool(2);
    const first = pool.take("page-base");
    first.width = 300;
    shown(first);
    document.body.append(first);
    pool.give(first);
    expect(first.isConnected).toBe(false);
    const next = pool.take("page-base");
    expect(next).toBe(first);
    expect([next.width, next.className, next.style.visibility]).toEqual([300, "page-base", "hidden"]);
  });

  it("keeps only so many canvases; the others give up their pixels", () => {
    const pool = new CanvasPool(1);
    const [a, b] = [pool.take("page-base"), pool.take("page-base")];
    a.width = b.width = 300;
    pool.give(a);
    pool.give(b);
    pool.give(a);
    expect(pool.size).toBe(1);
    expect([a.width, b.width]).toEqual([300, 0]);
  });
});
