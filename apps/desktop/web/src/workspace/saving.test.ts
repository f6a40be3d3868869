import { describe, expect, it } from "vitest";
import { dispatchEvent } from "../bridge/events";
import { SAVE_PROGRESS_EVENT } from "../engine/nativeEngine";
import { say, translator } from "../i18n";
import { defaultNumbering } from "./pageSettings";
import { input, testTab } from "../testing/testTab";

const note = {
  kind: "note" as const,
  x: 0.5,
  y: 0.5,
  width: 0,
  height: 0,
  color: [0, 0, 0] as [number, number, number],
  opacity: 1,
  contents: "тут",
};

describe("saving", () => {
  it("delete page 2: the annotation that was on page 3 is saved on the new page 2", async () => {
    const t = testTab();
    await t.tab.openInput(input("/Отчёт-5.PDF"), "replace");
    t.tab.store.dispatch((s) => ({ ...s, annotations: [{ ...note, source: 1, pageIndex: 3 }] }));
    t.tab.selectPages([2]);
    t.tab.deleteSelection();
    expect(t.status()).toBe("Удалено страниц: 1");
    expect(await t.tab.save()).toBe(true);
    const [{ plan, path }] = t.plans();
    expect(path).toBe("/out/Отчёт-5-edited.pdf");
    expect(plan.pages.map((p) => p.pageIndex)).toEqual([0, 1, 3, 4]);
    expect(plan.annotations).toEqual([{ ...note, page: 2 }]);
    expect(t.state()).toMatchObject({ dirty: false, busy: false });
    expect(t.status()).toBe("Сохранено: 4 стр., 2.0 МБ, за 10 мс");
  });

  it("the save report names the fields renamed because a merged form already had their names", async () => {
    const t = testTab();
    const renamed = [
      { from: "Имя", to: "Имя_2" },
      { from: "Дата", to: "Дата_2" },
      { from: "Город", to: "Город_2" },
      { from: "Подпись", to: "Подпись_2" },
    ];
    t.fake.invoke.answer("apply_plan", ({ plan, path }) => ({
      path,
      byteLen: 2 * 1048576,
      pageCount: plan.pages.length,
      renamedFields: renamed.slice(0, plan.pages.length),
    }));
    await t.tab.openInput(input("/Анкета-1.pdf"), "replace");
    expect(await t.tab.save()).toBe(true);
    expect(t.status()).toBe("Сохранено: 1 стр., 2.0 МБ, за 10 мс; переименованы совпавшие поля (1): «Имя» → «Имя_2»");
    await t.tab.openInput(input("/Анкета-4.pdf"), "replace");
    expect(await t.tab.save()).toBe(true);
    expect(say(t.state().status, translator("en"))).toBe(
      "Saved: 4 pages, 2.0 MB, in 10 ms; fields with clashing names renamed (4): «Имя» → «Имя_2», «Дата» → «Дата_2», «Город» → «Город_2», …",
    );
  });

  /** What the veil says, in Russian and in English, after each report of a 2000-page save. */
  async function saidWhileSaving(reports: object[]): Promise<string[]> {
    const t = testTab();
    const seen: string[] = [];
    t.fake.invoke.answer("apply_plan", async ({ plan, path }) => {
      for (const told of reports) {
        dispatchEvent(SAVE_PROGRESS_EVENT, JSON.stringify(told));
        await Promise.resolve();
        seen.push(say(t.state().busyStep!, translator("ru")), say(t.state().busyStep!, translator("en")));
      }
      return { path, byteLen: 1, pageCount: plan.pages.length };
    });
    await t.tab.openInput(input("/Журнал-2000.pdf"), "replace");
    expect(await t.tab.save()).toBe(true);
    expect(t.state().busyStep).toBeNull();
    return seen;
  }

  it("while a save runs, the veil says each step the backend reports with how much it has to do", async () => {
    const steps = ["assembling", "writing", "finishing"].map((step) => ({ step }));
    expect(await saidWhileSaving(steps)).toEqual([
      "Собираю страницы: 2000",
      "Assembling the pages: 2000",
      "Записываю файл: 2000 стр.",
      "Writing the file: 2000 pages",
      "Завершаю запись",
      "Finishing the file",
    ]);
  });

  it("as the backend counts a step, the veil says how far it is: k of n, in both languages", async () => {
    const reports = [
      { step: "filling", done: 0, total: 30000 },
      { step: "filling", done: 12500, total: 30000 },
      { step: "assembling", done: 700, total: 2000 },
      { step: "writing", done: 2000, total: 2000 },
      { step: "writing", done: 0, total: 0 },
      { step: "finishing", done: 0, total: 0 },
    ];
    expect(await saidWhileSaving(reports)).toEqual([
      "Заполняю поля формы: 0 из 30000",
      "Filling in the form fields: 0 of 30000",
      "Заполняю поля формы: 12500 из 30000",
      "Filling in the form fields: 12500 of 30000",
      "Собираю страницы: 700 из 2000",
      "Assembling the pages: 700 of 2000",
      "Записываю файл: 2000 из 2000 стр.",
      "Writing the file: 2000 of 2000 pages",
      "Записываю файл: 2000 стр.",
      "Writing the file: 2000 pages",
      "Завершаю запись",
      "Finishing the file",
    ]);
  });

  it("a one-page document's save report reads right in both languages", async () => {
    const t = testTab();
    await t.tab.openInput(input("/Записка-1.pdf"), "replace");
    expect(await t.tab.save()).toBe(true);
    expect(t.status()).toBe("Сохранено: 1 стр., 2.0 МБ, за 10 мс");
    expect(say(t.state().status, translator("en"))).toBe("Saved: 1 page, 2.0 MB, in 10 ms");
  });

  it("the save dialog opens in the document's own folder; the time reported is the writing's, not the dialog's", async () => {
    let clock = 0;
    const asked: Array<[string, string | null | undefined]> = [];
    const t = testTab({
      now: () => (clock += 10),
      pickSavePath: async (name, folder) => {
        asked.push([name, folder]);
        clock += 60_000; // the person looks around the dialog for a minute
        return `/chosen/${name}`;
      },
    });
    await t.tab.openInput(input("/home/anna/Договоры/Отчёт-2.pdf"), "replace");
    expect(await t.tab.save()).toBe(true);
    expect(asked).toEqual([["Отчёт-2-edited.pdf", "/home/anna/Договоры"]]);
    expect(t.status()).toBe("Сохранено: 2 стр., 2.0 МБ, за 10 мс");
    // A document made in memory has no folder: the window chooses one.
    await t.tab.openBlankDocument();
    await t.tab.save();
    expect(asked.at(-1)).toEqual(["Новый-edited.pdf", null]);
  });

  it("several files go into the chosen folder; names that exist are replaced only when confirmed", async () => {
    const asked: string[] = [];
    let answer = false;
    const t = testTab({
      fileExists: async (path) => path.endsWith("-2.pdf"),
      confirm: async (question) => {
        asked.push(question);
        return answer;
      },
    });
    await t.tab.openInput(input("/a-7.pdf"), "replace");
    t.tab.toggleCut(2);
    t.tab.toggleCut(5);
    t.tab.setNumbering({ ...defaultNumbering(7), sizePt: 12 });
    expect(await t.tab.save()).toBe(false);
    expect(asked).toEqual(["В папке уже есть файлы с такими именами: a-7-2.pdf. Заменить их?"]);
    expect(t.plans()).toEqual([]);
    expect(t.state().dirty).toBe(true);
    answer = true;
    expect(await t.tab.save()).toBe(true);
    expect(t.plans().map((p) => [p.path, p.plan.pages.length, p.plan.numbering?.from, p.plan.numbering?.to])).toEqual([
      ["/out/a-7-1.pdf", 2, 0, 1],
      ["/out/a-7-2.pdf", 3, 0, 2],
      ["/out/a-7-3.pdf", 2, 0, 1],
    ]);
    expect(t.status()).toBe("Сохранено 3 файла: 7 стр., 6.0 МБ, за 10 мс");
  });

  it.each([
    [[2], "Сохранено 2 файла: 7 стр., 4.0 МБ, за 10 мс"],
    [[1, 2, 3, 4], "Сохранено 5 файлов: 7 стр., 10.0 МБ, за 10 мс"],
  ])("the report of several files agrees with their count (cuts %j)", async (cuts, report) => {
    const t = testTab();
    await t.tab.openInput(input("/a-7.pdf"), "replace");
    for (const cut of cuts) t.tab.toggleCut(cut);
    expect(await t.tab.save()).toBe(true);
    expect(t.status()).toBe(report);
    expect(say(t.state().status, translator("en"))).toMatch(/^Saved \d files: 7 pages, /);
  });

  it("a cancelled folder dialog writes nothing, says nothing and keeps the tab unsaved", async () => {
    const t = testTab({ pickSaveDir: async () => null });
    await t.tab.openInput(input("/a-4.pdf"), "replace");
    t.tab.toggleCut(2);
    const status = t.status();
    expect(await t.tab.save()).toBe(false);
    expect(t.plans()).toEqual([]);
    expect(t.state()).toMatchObject({ dirty: true, error: "", busy: false });
    expect(t.status()).toBe(status);
  });

  it("a failed write shows the error and keeps the tab unsaved", async () => {
    const t = testTab();
    t.fake.invoke.answer("apply_plan", () => {
      throw { code: "io", message: "не удалось открыть файл: нет места" };
    });
    await t.tab.openInput(input("/a-2.pdf"), "replace");
    t.tab.rotateCurrent(90);
    expect(await t.tab.save()).toBe(false);
    expect(t.state().dirty).toBe(true);
    expect(t.error()).toBe("Не удалось сохранить файл. Не удалось открыть файл: нет места");
    expect(say(t.state().error, translator("en"))).toMatch(/^The file could not be saved\. /);
  });
});

describe("printing", () => {
  it("writes the whole plan, cut marks ignored, to the prepared file and prints it", async () => {
    const t = testTab();
    await t.tab.openInput(input("/a-4.pdf"), "replace");
    t.tab.toggleCut(2);
    await t.tab.print();
    expect(t.plans()).toHaveLength(1);
    expect(t.plans()[0]).toMatchObject({ path: "/tmp/tavorin-print/print.pdf", plan: { pages: { length: 4 } } });
    expect(t.printed).toEqual(["/tmp/tavorin-print/print.pdf"]);
    expect(t.state()).toMatchObject({ status: "Документ отправлен в печать", busy: false });
  });

  it("says the print window did not open when there is none", async () => {
    const t = testTab({
      printer: {
        preparePath: async () => "/tmp/p.pdf",
        printFile: () => Promise.reject(new Error("нет")),
        discard: async () => undefined,
      },
    });
    await t.tab.openInput(input("/a-1.pdf"), "replace");
    await t.tab.print();
    expect(t.status()).toBe("Окно печати не открылось. Сохраните документ и распечатайте его из просмотрщика.");
  });
});

describe("watermark", () => {
  it("stamps every page centred; a second one replaces the first; removing it is one snapshot", async () => {
    let nextSignature = 10;
    const t = testTab({ renderTextImage: () => ({ width: 400, height: 200, rgba: new Uint8Array(400 * 200 * 4) }) });
    t.fake.invoke.answer("add_signature", ({ width, height }) => ({
      id: nextSignature++,
      width,
      height,
      inkCoverage: 0.1,
      rgba: [],
    }));
    await t.tab.openInput(input("/a-3.pdf"), "replace");
    t.tab.rotateCurrent(90);
    const settings = {
      text: "Копия",
      width: 0.7,
      angle: 30,
      opacity: 0.18,
      color: [40, 40, 40] as [number, number, number],
    };
    await t.tab.applyWatermark(settings);
    await t.tab.applyWatermark({ ...settings, text: "Образец" });
    const stamps = t.state().lists.stamps;
    expect(stamps.map((s) => s.signature)).toEqual([11, 11, 11]);
    expect(stamps[1].y).toBeCloseTo((1 - (0.7 * 0.5 * 595) / 842) / 2);
    expect(stamps[0].y).toBeCloseTo((1 - (0.7 * 0.5 * 842) / 595) / 2); // the turned page
    expect(t.state().watermark).toMatchObject({ text: "Образец", signature: 11 });
    expect(t.state().signatures.every((s) => s.hidden)).toBe(true);
    t.tab.removeWatermark();
    expect(t.state().lists.stamps).toEqual([]);
    expect(t.status()).toBe("Водяной знак убран");
    await t.tab.undo();
    expect(t.state().lists.stamps).toHaveLength(3);
  });
});
