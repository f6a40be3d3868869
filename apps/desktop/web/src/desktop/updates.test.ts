import { describe, expect, it, vi } from "vitest";
import { fakeUpdater } from "../testing/fakeUpdater";
import { translator } from "../i18n";
import { errorText } from "./updateFailure";
import { checkForUpdate, compareVersions, updateStatusLine, type DownloadEvent } from "./updates";

const ru = translator("ru");

describe("compareVersions", () => {
  it.each([
    ["0.1.10", "0.1.9", 1],
    ["1.2", "1.2.0", 0],
    ["1.2.0", "1.2.0-beta", 1],
    ["1.2.0-beta", "1.2.0", -1],
    ["1.x.3", "1.0.3", 0],
    ["0.1.49", "0.1.50", -1],
  ])("%s against %s", (a, b, sign) => {
    expect(Math.sign(compareVersions(a, b))).toBe(sign);
  });
});

describe("errorText", () => {
  it.each([
    [new TypeError("boom"), "TypeError: boom"],
    ["plain words", "plain words"],
    [{ code: 1 }, '{"code":1}'],
    [undefined, "undefined"],
  ])("%s", (error, text) => expect(errorText(error)).toBe(text));
});

describe("checkForUpdate", () => {
  it("answers nothing new with the running version, or an unknown one", async () => {
    const port = fakeUpdater();
    expect(await checkForUpdate(port)).toEqual({ вид: "нет", version: "0.1.50" });
    expect(port.lines).toEqual(["обновление: проверка из версии 0.1.50", "обновление: обновлений нет"]);
    expect(await checkForUpdate(fakeUpdater({ version: () => Promise.reject(new Error("x")) }))).toEqual({
      вид: "нет",
      version: "?",
    });
  });

  it("turns a failed check into its failure, logged with the updater's details", async () => {
    const port = fakeUpdater({ check: () => Promise.reject("signature did not verify") });
    expect(await checkForUpdate(port)).toEqual({
      вид: "ошибка",
      сбой: { code: null, detail: "signature did not verify" },
    });
    expect(port.lines.at(-1)).toBe("обновление: проверка не удалась: signature did not verify");
    const coded = fakeUpdater({
      check: () => Promise.reject({ code: "update_no_manifest", message: "no update server answered" }),
    });
    expect(await checkForUpdate(coded)).toEqual({
      вид: "ошибка",
      сбой: { code: "update_no_manifest", detail: "no update server answered" },
    });
    expect(coded.lines.at(-1)).toBe("обновление: проверка не удалась: update_no_manifest: no update server answered");
  });

  it("downloads with fractions when the size is known", async () => {
    const events: DownloadEvent[] = [
      { event: "Started", data: { contentLength: 200 } },
      { event: "Progress", data: { chunkLength: 50 } },
      { event: "Progress", data: { chunkLength: 250 } },
      { event: "Finished" },
    ];
    const port = fakeUpdater({
      check: async () => ({ version: "0.1.51" }),
      download: async (on) => events.forEach(on),
    });
    const found = await checkForUpdate(port);
    if (found.вид !== "есть") throw new Error("no offer");
    expect(found.обновление.version).toBe("0.1.51");
    const fractions: (number | null)[] = [];
    expect(await found.обновление.download((f) => fractions.push(f))).toBeNull();
    expect(fractions).toEqual([0, 0.25, 1, 1]);
    expect(port.lines).toContain("обновление: размер: 200 байт");
    expect(port.lines).toContain("обновление: загружено 300 байт");
  });

  it("reports null fractions while the size is unknown, and a failed download as its text", async () => {
    const port = fakeUpdater({
      check: async () => ({ version: "0.1.51" }),
      download: async (on) => {
        on({ event: "Started", data: {} });
        on({ event: "Progress", data: { chunkLength: 10 } });
        throw new Error("connection reset");
      },
    });
    const found = await checkForUpdate(port);
    if (found.вид !== "есть") throw new Error("no offer");
    const fractions: (number | null)[] = [];
    expect(await found.обновление.download((f) => fractions.push(f))).toEqual({
      code: null,
      detail: "Error: connection reset",
    });
    expect(fractions).toEqual([null, null]);
    expect(port.lines).toContain("обновление: размер: ? байт");
  });

  it("installs and restarts, or answers why not without restarting", async () => {
    const restart = vi.fn(async () => undefined);
    const good = fakeUpdater({ check: async () => ({ version: "0.1.51" }), restart });
    const found = await checkForUpdate(good);
    if (found.вид !== "есть") throw new Error("no offer");
    expect(await found.обновление.install()).toBeNull();
    expect(restart).toHaveBeenCalledOnce();
    expect(good.lines.slice(-2)).toEqual(["обновление: ставлю скачанное", "обновление: установлено, перезапускаюсь"]);

    const restartBad = vi.fn(async () => undefined);
    const bad = fakeUpdater({
      check: async () => ({ version: "0.1.51" }),
      install: () => Promise.reject({ code: "update_nothing_to_install", message: "not complete" }),
      restart: restartBad,
    });
    const offered = await checkForUpdate(bad);
    if (offered.вид !== "есть") throw new Error("no offer");
    expect(await offered.обновление.install()).toEqual({ code: "update_nothing_to_install", detail: "not complete" });
    expect(restartBad).not.toHaveBeenCalled();
    expect(bad.lines.at(-1)).toBe("обновление: установка не удалась: update_nothing_to_install: not complete");
  });
});

describe("updateStatusLine", () => {
  const offer = {
    вид: "есть" as const,
    обновление: { version: "0.1.51", download: async () => null, install: async () => null },
  };
  it.each([
    [true, null, null, "проверяю…"],
    [false, offer, { вид: "качаю" as const, доля: null }, "скачиваю…"],
    [false, offer, { вид: "качаю" as const, доля: 0.125 }, "скачиваю, 13%"],
    [false, offer, { вид: "готово" as const }, "новая версия скачана — перезапустите"],
    [false, offer, { вид: "ставлю" as const }, "ставлю…"],
    [false, offer, { вид: "ошибка" as const, сбой: { code: null, detail: "x" } }, "не получилось: x"],
    [false, { вид: "нет" as const, version: "0.1.50" }, null, "установлена последняя версия (0.1.50)"],
    [
      false,
      { вид: "ошибка" as const, сбой: { code: "update_foreign_key", detail: "signed with another key" } },
      null,
      "не получилось: обновление подписано чужим ключом",
    ],
    [false, offer, null, "есть версия 0.1.51"],
    [false, null, null, ""],
  ])("checking %s", (checking, result, progress, line) => {
    expect(updateStatusLine(checking, result, progress, ru)).toBe(line);
  });

  it("speaks English in the English interface", () => {
    const en = translator("en");
    expect(updateStatusLine(false, offer, { вид: "качаю", доля: 0.5 }, en)).toBe("downloading, 50%");
    expect(
      updateStatusLine(false, { вид: "ошибка", сбой: { code: "update_not_packaged", detail: "x" } }, null, en),
    ).toBe("failed: this copy was not installed from a release package and does not update itself");
  });
});
