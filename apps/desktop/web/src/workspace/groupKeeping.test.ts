import { describe, expect, it } from "vitest";
import { groupObjects } from "../edit/grouping";
import type { LiveOp, PageObjectInfo } from "../engine/wire";
import { touchedObjects } from "./groupKeeping";
import { input, testTab } from "../testing/testTab";

const line = (index: number, x: number, y: number, text?: string): PageObjectInfo => ({
  index,
  kind: "text",
  x,
  y,
  width: 6 * (text ?? "line").length,
  height: 10,
  ...(text === undefined ? {} : { text, font: "Helvetica", fontSize: 10 }),
});

describe("touched objects", () => {
  const none = new Set<number>();
  it.each([
    ["moved, resized or painted", [line(0, 50, 60, "a")], none, []],
    ["its text changed", [line(0, 10, 100, "b")], none, [0]],
    ["its text first known (a brief record made full)", [line(0, 10, 100, "a")], none, []],
    ["hidden", [line(0, 10, 100, "a")], new Set([0]), [0]],
    ["new", [line(0, 10, 100, "a"), line(1, 10, 100, "c")], none, [1]],
  ])("an object %s", (_, objects, hidden, expected) => {
    const before = { objects: [line(0, 10, 100, "a")], hidden: none };
    expect([...touchedObjects(before, { objects, hidden })]).toEqual(expected);
  });

  it("a brief record before counts as unknown, not as changed", () => {
    const before = { objects: [line(0, 10, 100)], hidden: none };
    expect(touchedObjects(before, { objects: [line(0, 10, 100, "a")], hidden: none }).size).toBe(0);
  });
});

/**
 * A tab whose document page 2 holds two lines of one font, a short one above
 * a long one, and a rule of two touching pieces; the engine keeps the page
 * as edits change it.
 */
async function twoLines() {
  const t = testTab({ groupObjects });
  const piece = (index: number, x: number): PageObjectInfo => ({
    index,
    kind: "path",
    x,
    y: 50,
    width: 100,
    height: 1,
  });
  let page = [line(0, 10, 200, "Short"), line(1, 10, 100, "A longer line"), piece(2, 10), piece(3, 110)];
  const apply = (o: PageObjectInfo, op: LiveOp): PageObjectInfo => {
    if (op.kind === "move") return { ...o, x: o.x + op.dx, y: o.y + op.dy };
    if (op.kind === "resize") return { ...o, width: op.width, height: op.height };
    if (op.kind === "setHidden") return { ...o, y: o.y + (op.hidden ? 100000 : -100000) };
    if (op.kind === "setText") return { ...o, text: op.text };
    return o;
  };
  t.fake.invoke.answer("edit_objects", ({ edits }: { edits: { object: number; op: LiveOp }[] }) => {
    for (const { object, op } of edits) page = page.map((o) => (o.index === object ? apply(o, op) : o));
    return null;
  });
  t.fake.invoke.answer("list_objects", () => page);
  t.fake.invoke.answer("object_info", ({ index }: { index: number }) => page[index]);
  await t.tab.openInput(input("/a-4.pdf"), "replace");
  await t.tab.needObjects(2);
  const groups = () => t.tab.groupsAt(2).map((g) => [...g.members]);
  return { t, groups };
}

describe("a line moved onto another", () => {
  it("stays a group of its own through moves, resizes and other changes of the page", async () => {
    const { t, groups } = await twoLines();
    await t.tab.selectObject(2, 0);
    await t.tab.moveObject(2, 0, 0, -100);
    expect(groups()).toEqual([[0], [1], [2, 3]]);
    await t.tab.selectObject(2, 0);
    await t.tab.resizeSelected(60, 12);
    expect(groups()).toEqual([[0], [1], [2, 3]]);
    await t.tab.setSelectedText("Shorter");
    expect(groups()).toEqual([[0], [1], [2, 3]]);
    await t.tab.selectObject(2, 2);
    await t.tab.hideSelected();
    await t.tab.undo();
    expect(groups()).toEqual([[0], [1], [2, 3]]);
    // A later move drags the moved line alone.
    const sent = t.edits().length;
    await t.tab.moveObject(2, 0, 100, 0);
    expect(
      t
        .edits()
        .slice(sent)
        .map((e) => e[2]),
    ).toEqual([0]);
  });

  it("Контуры switched regroups path pieces, and lines keep apart", async () => {
    const { t, groups } = await twoLines();
    await t.tab.moveObject(2, 0, 0, -100);
    t.tab.store.dispatch((s) => ({ ...s, contours: !s.contours }));
    expect(groups()).toEqual([[0], [1], [2], [3]]);
    t.tab.store.dispatch((s) => ({ ...s, contours: !s.contours }));
    expect(groups()).toEqual([[0], [1], [2, 3]]);
  });
});
