import { describe, expect, it } from "vitest";
import { dispatchEvent, listen, OPEN_FILES_EVENT } from "./events";

describe("events", () => {
  it("delivers the parsed payload to every listener of the name until it stops listening", async () => {
    const seen: unknown[] = [];
    const stop = await listen(OPEN_FILES_EVENT, (message) => seen.push(["a", message.event, message.payload]));
    await listen("tavorin://other", () => seen.push("other"));
    dispatchEvent(OPEN_FILES_EVENT, "null");
    dispatchEvent(OPEN_FILES_EVENT, '{"paths":["/a \\"b\\".pdf"]}');
    stop();
    dispatchEvent(OPEN_FILES_EVENT, "null");
    expect(seen).toEqual([
      ["a", OPEN_FILES_EVENT, null],
      ["a", OPEN_FILES_EVENT, { paths: ['/a "b".pdf'] }],
    ]);
  });

  it("a failing listener does not keep the others from the event", async () => {
    const seen: string[] = [];
    const thrown: unknown[] = [];
    const original = globalThis.queueMicrotask;
    globalThis.queueMicrotask = (task) => {
      try {
        task();
      } catch (error) {
        thrown.push(error);
      }
    };
    try {
      await listen("tavorin://x", () => {
        throw new Error("broken listener");
      });
      await listen("tavorin://x", () => seen.push("second"));
      dispatchEvent("tavorin://x", "1");
    } finally {
      globalThis.queueMicrotask = original;
    }
    expect(seen).toEqual(["second"]);
    expect(thrown).toHaveLength(1);
  });
});
