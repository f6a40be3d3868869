import { describe, expect, it } from "vitest";
import { snapBox, snapEdge, snapTargets } from "./snapping";

describe("snapping", () => {
  const targets = snapTargets([{ x: 100, y: 200, width: 50, height: 20 }], 600, 800);

  it("lists page, centre and object targets", () => {
    expect(targets.x.map((t) => t.at)).toEqual([0, 300, 600, 100, 125, 150]);
    expect(targets.y.map((t) => t.kind)).toEqual(["page", "center", "page", "object", "object", "object"]);
  });

  it.each([
    // box, scale, expected x, y, guide x
    [{ x: 97, y: 400, width: 10, height: 10 }, 1, 95, 400, 100],
    [{ x: 3, y: 500, width: 10, height: 10 }, 1, 0, 500, 0],
    [{ x: 90, y: 500, width: 10, height: 10 }, 1, 90, 500, 100],
    [{ x: 80, y: 500, width: 10, height: 10 }, 1, 80, 500, undefined],
    [{ x: 80, y: 500, width: 10, height: 10 }, 0.5, 90, 500, 100],
  ])("snaps %o at scale %d", (box, scale, x, y, guide) => {
    const r = snapBox(box, targets, scale);
    expect([r.x, r.y, r.guidesX[0]?.at]).toEqual([x, y, guide]);
  });

  it("takes the earlier target on a tie", () => {
    const tie = {
      x: [
        { at: 10, kind: "object" as const },
        { at: 20, kind: "object" as const },
      ],
      y: [],
    };
    expect(snapBox({ x: 15, y: 0, width: 0, height: 0 }, tie, 1).guidesX[0].at).toBe(10);
    expect(snapEdge(15, tie.x, 1)).toEqual({ at: 10, line: tie.x[0] });
    expect(snapEdge(40, tie.x, 1)).toBeNull();
  });
});
