import { describe, expect, it } from "vitest";
import { engineErrorLine } from "../engine/errors";
import { translator } from "../i18n/translator";
import { capitalized } from "../i18n/message";
import { wireError } from "../testing";
import { NO_INK_ON_PHOTO, tabSignatures, UNREADABLE_PICTURE } from "./signatureOps";
import { chooseTool } from "../workspace/tools";
import { input, testTab } from "../testing/testTab";

const picture = { width: 800, height: 124, rgba: new Uint8Array(800 * 124 * 4) };

async function signingTab() {
  const saved: string[] = [];
  const store = {
    list: async () => [],
    save: async (name: string) => ({ key: `sig-${name}`, name, bytes: new Uint8Array(), addedAt: 1 }),
    remove: async (key: string) => void saved.push(key),
  };
  const t = testTab({
    signatureStore: store,
    decodePicture: async () => ({ width: 400, height: 200, rgba: new Uint8Array(400 * 200 * 4) }),
    renderTextImage: () => picture,
  });
  let next = 1;
  const refused = new Set<string>();
  t.fake.invoke.answer("add_signature", ({ width, height }) => {
    if (refused.has("add")) throw wireError("no_ink", "нет чернил");
    return { id: next++, width, height, inkCoverage: 0.1, rgba: [] };
  });
  t.fake.invoke.answer("remove_signature", () => {
    if (refused.has("remove")) throw wireError("io", "занято");
    return null;
  });
  await t.tab.openInput(input("/doc-3.pdf"), "replace");
  return { ...t, actions: tabSignatures(t.tab), refused, removedKeys: saved };
}

describe("signature operations of a tab", () => {
  it("are made once per tab: the page items' stamp callbacks stay the same, and another tab has its own", () => {
    const one = testTab().tab;
    expect(tabSignatures(one)).toBe(tabSignatures(one));
    expect(tabSignatures(one).place).toBe(tabSignatures(one).place);
    expect(tabSignatures(testTab().tab)).not.toBe(tabSignatures(one));
  });

  it("a file becomes a chosen signature; one click places one stamp centred there", async () => {
    const t = await signingTab();
    await t.actions.add(new File([new Uint8Array(4)], "подпись.png", { type: "image/png" }));
    expect(t.state().signatures).toMatchObject([{ id: 1, storeKey: "sig-подпись.png", hidden: false }]);
    expect(t.state().pendingSignature).toBe(1);
    t.actions.place(1, 0.5, 0.5);
    expect(t.state().lists.stamps).toHaveLength(1);
    expect(t.state().lists.stamps[0]).toMatchObject({
      signature: 1,
      pageKey: t.state().lists.pages[1].key,
      rotationDeg: 0,
      opacity: 1,
    });
    expect(t.state().pendingSignature).toBeNull();
    expect(t.state().selected).toEqual({ kind: "stamp", index: 0 });
    expect(t.state().history.history.at(-1)?.label).toBe("Подпись поставлена");
  });

  it("retyping a moved text stamp keeps its place, and the replaced picture leaves once no history entry needs it", async () => {
    const t = await signingTab();
    t.tab.store.dispatch((s) => ({ ...s, textDraft: { page: 0, x: 0.2, y: 0.8 } }));
    await t.actions.typeText("Иван", 12);
    const first = t.state().lists.stamps[0];
    expect(first).toMatchObject({ signature: 1, text: { value: "Иван", sizePt: 12 } });
    expect(first.width * 595).toBeCloseTo(200, 6);
    t.actions.moveStamp(0, 0.3, 0.4);
    t.actions.editText(0);
    expect(t.state().textDraft).toMatchObject({ stamp: 0, value: "Иван", sizePt: 12 });
    await t.actions.typeText("Пётр", 12);
    expect(t.state().lists.stamps[0]).toMatchObject({ signature: 2, x: 0.3, y: 0.4, text: { value: "Пётр" } });
    // Undo still needs picture 1: it stays until the history lets it go.
    expect(t.fake.invoke.callsOf("remove_signature")).toHaveLength(0);
    t.tab.store.dispatch((s) => ({ ...s, history: { history: [], redoList: [], lostLiveEdits: 0 } }));
    await t.actions.sweep();
    expect(t.fake.invoke.callsOf("remove_signature").map((c) => c.args.id)).toEqual([1]);
    expect(t.state().signatures.map((e) => e.id)).toEqual([2]);
  });

  it("rewriting a text stamp with the tool off keeps the stamp's own colour and size, not the marker's yellow", async () => {
    const drawn: Array<{ text: string; size: number; color: readonly number[] }> = [];
    const t = await signingTab();
    t.deps.renderTextImage = (text, size, color) => (drawn.push({ text, size, color }), picture);
    t.tab.store.dispatch((s) => chooseTool(s, "text"));
    t.tab.store.dispatch((s) => ({ ...s, textDraft: { page: 0, x: 0.2, y: 0.8 } }));
    await t.actions.typeText("Иван", 18);
    expect(t.state().tool).toBeNull();
    expect(t.state().toolColor).toEqual([255, 222, 87]);
    t.actions.editText(0);
    expect(t.state().textDraft).toMatchObject({ color: [24, 24, 26], sizePt: 18 });
    await t.actions.typeText("Пётр", 18);
    expect(drawn).toEqual([
      { text: "Иван", size: 18, color: [24, 24, 26] },
      { text: "Пётр", size: 18, color: [24, 24, 26] },
    ]);
    expect(t.state().lists.stamps[0].text).toEqual({ value: "Пётр", sizePt: 18, color: [24, 24, 26] });
  });

  it.each([0, 90, 180, 270])(
    "on a page turned by %i° a signature is 70 mm of the page as shown, centred on the click, and text keeps its size",
    async (turn) => {
      const t = await signingTab();
      t.tab.store.dispatch((s) => ({ ...s, current: 1 }));
      t.tab.rotateCurrent(turn);
      const shown = turn % 180 === 0 ? { width: 595, height: 842 } : { width: 842, height: 595 };
      await t.actions.add(new File([new Uint8Array(4)], "подпись.png", { type: "image/png" }));
      t.actions.place(1, 0.5, 0.4);
      const signature = t.state().lists.stamps[0];
      expect(signature.width * shown.width).toBeCloseTo((70 * 72) / 25.4, 6);
      // The picture is 400 x 200: the stamp is half as high as it is wide, in points.
      const heightPt = (signature.width * shown.width) / 2;
      expect((signature.x + signature.width / 2) * shown.width).toBeCloseTo(0.5 * shown.width, 6);
      expect(signature.y * shown.height + heightPt / 2).toBeCloseTo(0.4 * shown.height, 6);
      // Typed text drawn 800 px wide at 4 px a point is 200 points wide whatever the turn.
      t.tab.store.dispatch((s) => ({ ...s, textDraft: { page: 1, x: 0.2, y: 0.8 } }));
      await t.actions.typeText("Иван", 14);
      const text = t.state().lists.stamps[1];
      expect(text.width * shown.width).toBeCloseTo(200, 6);
      expect((0.8 - text.y) * shown.height).toBeCloseTo((200 * 124) / 800, 6);
    },
  );

  it("a photo without ink is named as such, not as a damaged PDF, in both languages", async () => {
    const t = await signingTab();
    t.fake.invoke.answer("add_signature", () => {
      throw wireError("malformed", `файл повреждён или не является PDF: ${NO_INK_ON_PHOTO}`);
    });
    const failure = await t.actions.add(new File([new Uint8Array(4)], "белый.png", { type: "image/png" })).then(
      () => null,
      (thrown: unknown) => thrown,
    );
    expect(engineErrorLine(failure)).toBe("На снимке не найдено чернил: слишком светлый, пустой или не в фокусе");
    expect(engineErrorLine(failure, undefined, translator("en"))).toBe(
      "No ink found in the photo: it is too light, blank or out of focus",
    );
    expect(t.state().signatures).toEqual([]);
  });

  it.each(["пустое изображение подписи", "буфер изображения короче заявленного размера"])(
    "a picture the backend finds malformed (%s) is named as a file that cannot be read, not as a photo without ink",
    async (why) => {
      const t = await signingTab();
      t.fake.invoke.answer("add_signature", () => {
        throw wireError("malformed", `файл повреждён или не является PDF: ${why}`);
      });
      const failure = await t.actions.add(new File([new Uint8Array(4)], "битая.png", { type: "image/png" })).then(
        () => null,
        (thrown: unknown) => thrown,
      );
      expect(engineErrorLine(failure)).toBe(`Не удалось прочитать файл. ${capitalized(UNREADABLE_PICTURE)}`);
      expect(engineErrorLine(failure, undefined, translator("en"))).toMatch(/^The file could not be read\. /);
      expect(t.state().signatures).toEqual([]);
    },
  );

  it("a refused typed text keeps the text and says why", async () => {
    const t = await signingTab();
    t.refused.add("add");
    t.tab.store.dispatch((s) => ({ ...s, textDraft: { page: 0, x: 0.2, y: 0.8 } }));
    await t.actions.typeText("Иван", 14);
    expect(t.state().textDraft).toMatchObject({ value: "Иван", sizePt: 14 });
    expect(t.state().error).not.toBe("");
    expect(t.state().lists.stamps).toHaveLength(0);
  });

  it("removing a signature takes its stamps off every page; a failing removal in the backend is absorbed", async () => {
    const t = await signingTab();
    await t.actions.add(new File([new Uint8Array(4)], "a.png"));
    t.actions.place(0, 0.5, 0.5);
    t.actions.activate(1);
    t.actions.place(2, 0.5, 0.5);
    t.refused.add("remove");
    await t.actions.remove(1);
    expect(t.state().lists.stamps).toHaveLength(0);
    expect(t.state().dirty).toBe(true);
    expect(t.removedKeys).toEqual(["sig-a.png"]);
    // The history still holds its stamps: the picture stays, hidden, so undo saves fine.
    expect(t.state().signatures).toMatchObject([{ id: 1, hidden: true }]);
    await t.tab.undo();
    expect(t.state().lists.stamps).toHaveLength(1);
  });
});
