import { describe, expect, it } from "vitest";
import type { PageObjectInfo } from "../engine/wire";
import { movePages } from "./pageOps";
import { hiddenAt } from "./selectors";
import { input, testTab } from "../testing/testTab";

const text = (index: number, x: number, t = "строка"): PageObjectInfo => ({
  index,
  kind: "text",
  x,
  y: 100,
  width: 20,
  height: 10,
  text: t,
});

/** A tab on a 4-page document whose page 2 holds objects 0..2 (a line of three text objects, grouped). */
async function editingTab() {
  const t = testTab({
    groupObjects: (objects) => [{ members: objects.map((o) => o.index), x: 10, y: 100, width: 80, height: 10 }],
  });
  t.fake.invoke.answer("list_objects", [text(0, 10, "Ит"), text(1, 40, "о"), text(2, 70, "г")]);
  await t.tab.openInput(input("/a-4.pdf"), "replace");
  await t.tab.needObjects(2);
  await t.tab.selectObject(2, 0);
  return t;
}

describe("live edits", () => {
  it("selecting a line fetches every member's full record, so the line keeps its whole text", async () => {
    const t = testTab({
      groupObjects: (objects) => [{ members: objects.map((o) => o.index), x: 10, y: 100, width: 80, height: 10 }],
    });
    const brief = (index: number): PageObjectInfo => ({
      index,
      kind: "text",
      x: 10 + 30 * index,
      y: 100,
      width: 20,
      height: 10,
    });
    t.fake.invoke.answer("list_objects", [brief(0), brief(1), brief(2)]);
    t.fake.invoke.answer("object_info", ({ index }: { index: number }) =>
      text(index, 10 + 30 * index, ["Ит", "о", "г"][index]),
    );
    await t.tab.openInput(input("/a-4.pdf"), "replace");
    await t.tab.needObjects(2);
    await t.tab.selectObject(2, 0);
    const records = t.state().objects.values().next().value ?? [];
    expect(records.map((o) => o.text).join("")).toBe("Итог");
  });

  it("undo after a page move acts on the page the edit was made on", async () => {
    const t = await editingTab();
    await t.tab.moveObject(2, 0, 5, -2);
    t.tab.applyPageOperation((p) => movePages(p, [2], 0));
    expect(t.state().lists.pages[0].pageIndex).toBe(2);
    await t.tab.undo(); // the move of pages
    t.tab.applyPageOperation((p) => movePages(p, [3], 0)); // page 2 is now at position 3
    await t.tab.undo(); // the page order again
    await t.tab.undo(); // the live move
    const last = t.edits().slice(-3);
    expect(last).toEqual([
      [1, 2, 2, { kind: "move", dx: -5, dy: 2 }],
      [1, 2, 1, { kind: "move", dx: -5, dy: 2 }],
      [1, 2, 0, { kind: "move", dx: -5, dy: 2 }],
    ]);
    expect(t.status()).toBe("Отменено: правка содержимого");
  });

  it("hiding a group of three hides each object, lists all three and undo shows them again", async () => {
    const t = await editingTab();
    await t.tab.hideSelected();
    expect(t.edits().map((e) => e[3])).toEqual(Array(3).fill({ kind: "setHidden", hidden: true }));
    expect([...hiddenAt(t.state(), 2)].sort()).toEqual([0, 1, 2]);
    expect(t.status()).toBe("Элемент убран; из файла он будет вырезан при сохранении");
    await t.tab.undo();
    expect(hiddenAt(t.state(), 2).size).toBe(0);
    expect(t.state().editedSources.has(1)).toBe(true);
  });

  it("new text of a line goes into its first object; undo restores that text and shows the others", async () => {
    const t = await editingTab();
    await t.tab.setSelectedText("Итого");
    expect(t.edits().map((e) => [e[2], e[3]])).toEqual([
      [0, { kind: "setText", text: "Итого" }],
      [1, { kind: "setHidden", hidden: true }],
      [2, { kind: "setHidden", hidden: true }],
    ]);
    await t.tab.undo();
    expect(
      t
        .edits()
        .slice(3)
        .map((e) => [e[2], e[3]]),
    ).toEqual([
      [2, { kind: "setHidden", hidden: false }],
      [1, { kind: "setHidden", hidden: false }],
      [0, { kind: "setText", text: "Ит" }],
    ]);
  });

  it("a group edit goes out as one command, and one that fails is not recorded", async () => {
    const t = await editingTab();
    expect(await t.tab.moveObject(2, 0, 3, 4)).toBe(true);
    expect(t.groups()).toEqual([[0, 1, 2]]);
    expect(t.state().history.history.filter((e) => e.kind === "правка")).toHaveLength(1);
    t.fake.invoke.answer("edit_objects", () => {
      throw { code: "malformed", message: "файл повреждён или не является PDF: на странице нет объекта 1" };
    });
    await t.tab.undo();
    // The refused undo leaves its entry to be undone again, and nothing to redo.
    expect(t.state().history.history.filter((e) => e.kind === "правка")).toHaveLength(1);
    expect(t.state().history.redoList).toEqual([]);
    expect(await t.tab.moveObject(2, 0, 3, 4)).toBe(false);
    // The document took back what it had changed; nothing more is sent.
    expect(t.groups()).toEqual([
      [0, 1, 2],
      [2, 1, 0],
      [0, 1, 2],
    ]);
    expect(t.state().history.history.filter((e) => e.kind === "правка")).toHaveLength(1);
    expect(t.error()).toBe("Правка не применена: на странице нет объекта 1");
  });

  const refuse = (t: Awaited<ReturnType<typeof editingTab>>) =>
    t.fake.invoke.answer("edit_objects", () => {
      throw {
        code: "malformed",
        message:
          "файл повреждён или не является PDF: в шрифте этого текста нет таких знаков: его можно набрать заново другим шрифтом",
      };
    });

  it.each([
    { name: "a text change", edit: (t: Awaited<ReturnType<typeof editingTab>>) => t.tab.setSelectedText("Ёж") },
    { name: "a move", edit: (t: Awaited<ReturnType<typeof editingTab>>) => t.tab.moveObject(2, 0, 4, 0) },
    { name: "hiding", edit: (t: Awaited<ReturnType<typeof editingTab>>) => t.tab.hideSelected() },
  ])("$name the document refuses leaves the tab as it was, with the reason shown", async ({ edit }) => {
    const t = await editingTab();
    const before = t.state();
    refuse(t);
    expect(await edit(t)).toBe(false);
    const after = t.state();
    expect(after.dirty).toBe(false);
    expect(after.history).toEqual(before.history);
    expect(after.objects).toEqual(before.objects);
    expect(after.hiddenObjects).toEqual(before.hiddenObjects);
    expect(after.revisions).toEqual(before.revisions);
    expect(after.editedSources).toEqual(before.editedSources);
    expect(after.busyLabel).toBeNull();
    expect(t.error()).toBe(
      "Правка не применена: в шрифте этого текста нет таких знаков: его можно набрать заново другим шрифтом",
    );
  });

  it("a redo the document refuses stays to be redone, and the tab keeps the undone state", async () => {
    const t = await editingTab();
    await t.tab.moveObject(2, 0, 3, 4);
    await t.tab.undo();
    const before = t.state();
    refuse(t);
    await t.tab.redo();
    expect(t.state().history).toEqual(before.history);
    expect(t.state().revisions).toEqual(before.revisions);
    expect(t.error()).toMatch(/в шрифте этого текста нет таких знаков/);
  });

  it("revert takes back live edits and the page list, and clears the unsaved flag", async () => {
    const t = await editingTab();
    await t.tab.moveObject(2, 0, 5, 0);
    t.tab.selectPages([1]);
    t.tab.deleteSelection();
    await t.tab.revertToOpened();
    expect(t.edits().slice(-1)[0]).toEqual([1, 2, 0, { kind: "move", dx: -5, dy: -0 }]);
    expect(t.state().lists.pages).toHaveLength(4);
    expect(t.state()).toMatchObject({ dirty: false, status: "Вернулось как при открытии" });
  });

  it("revert says what it could not take back: edits older than the history, placed text among them", async () => {
    const t = await editingTab();
    t.fake.invoke.answer("add_text", 3);
    await t.tab.placeText("Новая", { name: "f", bytes: [1] }, 12, [0, 0, 0]);
    for (let i = 0; i < 101; i++) await t.tab.moveObject(2, 0, 1, 0);
    await t.tab.revertToOpened();
    expect(t.state().dirty).toBe(true);
    expect(t.status()).toBe(
      "Вернулось как при открытии, но не всё: правки содержимого старше истории отмен (2) остались в документе",
    );
  });

  it("placed text and a placed picture are taken back by undo (hidden, so not saved) and brought back by redo", async () => {
    const t = await editingTab();
    t.fake.invoke.answer("add_text", 3);
    t.fake.invoke.answer("add_image", 4);
    await t.tab.placeText("Новая", { name: "f", bytes: [1] }, 12, [0, 0, 0]);
    expect(t.state().selected).toEqual({ kind: "object", page: t.state().current, index: 3 });
    await t.tab.placeImage({ width: 1, height: 1, rgba: new Uint8Array(4) }, 10, 10);
    // Placing sends nothing more: a "show" of an object already shown would move it away.
    expect(t.edits()).toEqual([]);
    await t.tab.undo();
    await t.tab.undo();
    const page = t.state().current;
    expect([...hiddenAt(t.state(), page)].sort()).toEqual([3, 4]);
    expect(t.edits().map((e) => [e[2], e[3]])).toEqual([
      [4, { kind: "setHidden", hidden: true }],
      [3, { kind: "setHidden", hidden: true }],
    ]);
    await t.tab.redo();
    expect([...hiddenAt(t.state(), page)]).toEqual([4]);
    expect(t.state().placedLive).toBe(0);
    await t.tab.revertToOpened();
    expect(t.status()).toBe("Вернулось как при открытии");
  });

  it("a group made larger gives each member its own box", async () => {
    const t = await editingTab();
    await t.tab.resizeSelected(160, 20);
    const resizes = t.edits().filter((e) => (e[3] as { kind: string }).kind === "resize");
    expect(resizes.map((e) => [e[2], e[3]])).toEqual([
      [0, { kind: "resize", width: 40, height: 20 }],
      [1, { kind: "resize", width: 40, height: 20 }],
      [2, { kind: "resize", width: 40, height: 20 }],
    ]);
    const moves = t.edits().filter((e) => (e[3] as { kind: string }).kind === "move");
    expect(moves.map((e) => [e[2], (e[3] as { dx: number }).dx])).toEqual([
      [1, 30],
      [2, 60],
    ]);
  });

  it("live operations of two edits never interleave", async () => {
    const t = await editingTab();
    const order: number[] = [];
    t.fake.invoke.answer("edit_objects", async ({ edits }) => {
      for (const { object } of edits) {
        order.push(object);
        await new Promise((done) => setTimeout(done, object === 0 ? 5 : 0));
      }
      return null;
    });
    await Promise.all([t.tab.moveObject(2, 0, 1, 0), t.tab.hideSelected()]);
    expect(order).toEqual([0, 1, 2, 0, 1, 2]);
  });
});
