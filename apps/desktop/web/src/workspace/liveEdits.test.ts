import { describe, expect, it } from "vitest";
import {
  hiddenAfter,
  inverseOf,
  objectsAfterMoves,
  opsOf,
  retypeChanges,
  textChanges,
  transformChanges,
} from "./liveEdits";
import type { ObjectGroup } from "./ports";

// Two members: object 4 at (10, 10) 20 x 10 and object 5 at (40, 10) 10 x 20;
// the group's box is (10, 10) 40 x 20.
const group: ObjectGroup = { members: [4, 5], x: 10, y: 10, width: 40, height: 20 };
const boxes = new Map([
  [4, { x: 10, y: 10, width: 20, height: 10 }],
  [5, { x: 40, y: 10, width: 10, height: 20 }],
]);

describe("live edit changes", () => {
  it("a group made twice as large gives each member its own box, and each undo its own old box", () => {
    const changes = transformChanges(group, boxes, { x: 0, y: 0, width: 80, height: 40 });
    expect(opsOf(changes)).toEqual([
      { index: 4, op: { kind: "resize", width: 40, height: 20 } },
      { index: 5, op: { kind: "resize", width: 20, height: 40 } },
      { index: 4, op: { kind: "move", dx: -10, dy: -10 } },
      { index: 5, op: { kind: "move", dx: 20, dy: -10 } },
    ]);
    expect(inverseOf(changes)).toEqual([
      { index: 5, op: { kind: "move", dx: -20, dy: 10 } },
      { index: 4, op: { kind: "move", dx: 10, dy: 10 } },
      { index: 5, op: { kind: "resize", width: 10, height: 20 } },
      { index: 4, op: { kind: "resize", width: 20, height: 10 } },
    ]);
  });

  it("a resize in place sends no move", () => {
    const changes = transformChanges({ members: [4], x: 10, y: 10, width: 20, height: 10 }, boxes, {
      x: 10,
      y: 10,
      width: 30,
      height: 5,
    });
    expect(opsOf(changes)).toEqual([{ index: 4, op: { kind: "resize", width: 30, height: 5 } }]);
  });

  it("new text goes into the first member and hides the others; undo brings both back", () => {
    const changes = textChanges({ ...group, members: [4, 5, 6] }, "Итог", "Ито");
    expect(opsOf(changes).map((e) => e.op)).toEqual([
      { kind: "setText", text: "Итог" },
      { kind: "setHidden", hidden: true },
      { kind: "setHidden", hidden: true },
    ]);
    expect(inverseOf(changes).map((e) => [e.index, e.op])).toEqual([
      [6, { kind: "setHidden", hidden: false }],
      [5, { kind: "setHidden", hidden: false }],
      [4, { kind: "setText", text: "Ито" }],
    ]);
  });

  it("retyping hides the members and shows the new object", () => {
    const ops = opsOf(retypeChanges([4, 5], 9));
    expect(hiddenAfter(new Set([9]), ops)).toEqual(new Set([4, 5]));
  });

  it("moves shift the stored boxes", () => {
    const objects = [
      { index: 4, kind: "text" as const, x: 1, y: 1, width: 1, height: 1 },
      { index: 5, kind: "path" as const, x: 2, y: 2, width: 1, height: 1 },
    ];
    const moved = objectsAfterMoves(objects, [{ index: 5, op: { kind: "move", dx: 3, dy: -1 } }]);
    expect(moved[0]).toBe(objects[0]);
    expect(moved[1]).toMatchObject({ x: 5, y: 1 });
  });
});
