import { describe, expect, it } from "vitest";
import { getCurrentWindow, requestClose } from "./window";

describe("close requests", () => {
  it("lets the window close when nobody listens or no listener stops it", async () => {
    await expect(requestClose()).resolves.toBe(true);
    const stop = await getCurrentWindow().onCloseRequested(async () => {
      await new Promise((resolve) => setTimeout(resolve, 5));
    });
    await expect(requestClose()).resolves.toBe(true);
    stop();
  });

  it("answers at once when a listener stops closing, without waiting for its question", async () => {
    let answerQuestion: () => void = () => undefined;
    const stop = await getCurrentWindow().onCloseRequested(async (event) => {
      event.preventDefault();
      await new Promise<void>((resolve) => (answerQuestion = resolve));
    });
    await expect(requestClose()).resolves.toBe(false);
    answerQuestion();
    stop();
    await expect(requestClose()).resolves.toBe(true);
  });

  it("a listener that fails does not keep the window open", async () => {
    const stop = await getCurrentWindow().onCloseRequested(() => {
      throw new Error("listener failed");
    });
    const original = globalThis.queueMicrotask;
    globalThis.queueMicrotask = () => undefined;
    try {
      await expect(requestClose()).resolves.toBe(true);
    } finally {
      globalThis.queueMicrotask = original;
      stop();
    }
  });
});
