import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Invoke } from "../engine/commands";
import { createFakeEngine, documentInfo, renderAnswer, resetEngineCaches, type FakeEngine } from "../testing";
import { runSelfTest, type SelfTestThumbnails } from "./selfTest";

// The self-test calls a few commands directly; they reach the same fake as the adapter's.
const direct = vi.hoisted(() => ({ invoke: null as Invoke | null }));
vi.mock("../engine/commands", async (original) => {
  const actual = await original<typeof import("../engine/commands")>();
  return {
    ...actual,
    invokeCommand: (command: string, args: Record<string, unknown>) => direct.invoke!(command, args),
  };
});

/** A renderer whose page `i` reports its thumbnail `at[i]` ms after the request (never when absent). */
function slowThumbnails(at: number[]) {
  const drawn = new Map<string, { width: number; height: number }>();
  let listener: ((key: string) => void) | undefined;
  const renderer: SelfTestThumbnails = {
    addDocument: () => undefined,
    subscribe(next) {
      listener = next;
      return () => (listener = undefined);
    },
    request(list) {
      list.forEach(({ key }, i) => {
        if (at[i] === undefined) return;
        setTimeout(() => {
          drawn.set(key, { width: 120, height: 160 });
          listener?.(key);
        }, at[i]);
      });
    },
    get: (key) => drawn.get(key),
    clear: () => drawn.clear(),
  };
  return { make: () => renderer, key: (source: number, page: number, width: number) => `${source}:${page}:${width}` };
}

describe("the self-test's thumbnails", () => {
  let fake: FakeEngine;
  let lines: string[];

  beforeEach(() => {
    vi.useFakeTimers();
    fake = createFakeEngine();
    direct.invoke = fake.invoke.invoke;
    lines = [];
    fake.invoke
      .answer("write_diagnostic", ({ line }) => {
        lines.push(line);
        return "";
      })
      .answer("write_temp_pdf", "/tmp/tavorin-selftest.pdf")
      .answer(
        "open_document",
        documentInfo(1, [
          [300, 400],
          [300, 400],
        ]),
      )
      .answer("render_page", renderAnswer(100, 133));
    // Page text stays unanswered: the run waits there, after the thumbnails.
  });
  afterEach(() => {
    vi.useRealTimers();
    resetEngineCaches();
  });

  const thumbnailLine = () => lines.find((line) => line.startsWith("миниатюры: "));

  it.each([
    ["as soon as every page is drawn, however long that takes", [40, 9_000], 9_000, "готово 2 из 2, первая 120×160"],
    ["at the limit, with what was drawn by then", [40], 30_000, "готово 1 из 2, первая 120×160"],
    ["at the limit, none drawn", [], 30_000, "готово 0 из 2, первая НЕ ОТРИСОВАНА"],
  ])("are counted %s", async (_, at, reportedAt, text) => {
    void runSelfTest({ engine: fake.engine, thumbnails: slowThumbnails(at) });
    await vi.advanceTimersByTimeAsync(reportedAt - 1);
    expect(thumbnailLine()).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(thumbnailLine()).toBe("миниатюры: " + text);
  });
});
