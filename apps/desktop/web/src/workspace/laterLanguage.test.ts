// Texts the tab said before the interface language changed are kept as a
// Russian text with its values and worded again in the new language.
import { describe, expect, it, vi } from "vitest";
import { say, translator } from "../i18n";
import { commandTitle } from "../frame/commands";
import { revertedToOpened } from "./historyActions";
import { openFailureLine } from "./openingActions";
import { initialWorkspaceState } from "./state";
import { input, testTab } from "../testing/testTab";

const en = translator("en");
const ru = translator("ru");

describe("texts said before a change of language", () => {
  it("a Pages-mode action's label: its own status, undo and redo, and the undo button", async () => {
    const t = testTab();
    await t.tab.openInput(input("/a-5.pdf"), "replace");
    t.tab.selectPages([1, 3]);
    t.tab.deleteSelection();
    expect(t.status()).toBe("Удалено страниц: 2");
    expect(say(t.state().status, en)).toBe("Pages deleted: 2");
    expect(commandTitle("undo", en, t.state())).toMatch(/^Undo: pages deleted: 2\b/);
    await t.tab.undo();
    expect(t.status()).toBe("Отменено: удалено страниц: 2");
    expect(say(t.state().status, en)).toBe("Undone: pages deleted: 2");
    await t.tab.redo();
    expect(say(t.state().status, en)).toBe("Redone: pages deleted: 2");
    t.tab.selectPages([0]);
    t.tab.duplicateSelection();
    t.tab.keepSelection();
    expect(say(t.state().status, en)).toBe("Pages kept: 1");
    await t.tab.undo();
    expect(say(t.state().status, en)).toBe("Undone: pages kept: 1");
  });

  it("what a revert could not take back", () => {
    const state = {
      ...initialWorkspaceState(),
      openingSnapshot: initialWorkspaceState().lists,
      placedLive: 1,
      history: { history: [], redoList: [], lostLiveEdits: 3 },
    };
    const { status } = revertedToOpened(state, { failed: true });
    expect(say(status, ru)).toBe(
      "Вернулось как при открытии, но не всё: правки содержимого старше истории отмен (3) остались в документе; " +
        "вставленные надписи и картинки остались в документе; часть правок отменить не удалось",
    );
    expect(say(status, en)).toBe(
      "Back as opened, but not all: content edits older than the undo history (3) stay in the document; " +
        "inserted text and pictures stay in the document; some edits could not be undone",
    );
  });

  it("an error line: the file's name, the title and a fixed hint", async () => {
    const t = testTab();
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    t.fake.invoke.answer("open_document", () => {
      throw { code: "malformed", message: "нет xref" };
    });
    await t.tab.openInput(input("/папка/broken.pdf"), "replace");
    expect(t.openFailures()).toEqual([
      "broken.pdf: Файл повреждён или не является PDF. Проверьте, что это PDF-файл и что он скачан или скопирован целиком.",
    ]);
    expect(say(openFailureLine(t.state().openFailures[0]), en)).toMatch(
      /^broken\.pdf: The file is damaged or is not a PDF\. [A-Z][^А-Яа-яЁё]+$/,
    );
    logged.mockRestore();
  });
});
