import { beforeEach, describe, expect, it } from "vitest";
import { loadSetting, storeSetting } from "../settings";
import { acknowledgeNotice, decideNotice } from "./updateNotice";

describe("decideNotice", () => {
  beforeEach(() => localStorage.clear());

  it("stays silent at the first start and remembers the version", () => {
    const lines: string[] = [];
    expect(decideNotice("0.1.50", (line) => lines.push(line))).toEqual({ kind: "нет" });
    expect(loadSetting("seenVersion")).toBe("0.1.50");
    expect(lines).toEqual([
      "запущена 0.1.50, прошлый запуск неизвестен, ставили ничего",
      "первый запуск — молчим, но версию запоминаем",
    ]);
  });

  it("tells of a successful update and forgets the version being installed", () => {
    storeSetting("seenVersion", "0.1.49");
    storeSetting("updatingTo", "0.1.50");
    const notice = decideNotice("0.1.50", () => undefined);
    expect(notice).toEqual({ kind: "обновлена", было: "0.1.49" });
    expect(loadSetting("updatingTo")).toBeNull();
    // Until acknowledged it comes back.
    expect(decideNotice("0.1.50", () => undefined)).toEqual(notice);
    acknowledgeNotice("0.1.50", notice);
    expect(decideNotice("0.1.50", () => undefined)).toEqual({ kind: "нет" });
  });

  it("tells of an update that did not take and keeps it until acknowledged", () => {
    storeSetting("seenVersion", "0.1.50");
    storeSetting("updatingTo", "0.1.51");
    const notice = decideNotice("0.1.50", () => undefined);
    expect(notice).toEqual({ kind: "не встало", хотели: "0.1.51" });
    expect(loadSetting("updatingTo")).toBe("0.1.51");
    acknowledgeNotice("0.1.50", notice);
    expect(loadSetting("updatingTo")).toBeNull();
  });

  it("tells of an older copy started", () => {
    storeSetting("seenVersion", "0.1.52");
    expect(decideNotice("0.1.50", () => undefined)).toEqual({ kind: "откат", было: "0.1.52" });
  });
});
