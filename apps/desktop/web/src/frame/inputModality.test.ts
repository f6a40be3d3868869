import { fireEvent } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { trackInputModality } from "./inputModality";

let stop: (() => void) | null = null;
afterEach(() => {
  stop?.();
  stop = null;
});

describe("the input in use", () => {
  it("is the pointer until a key moves the focus, and a command key or a modifier leaves it", () => {
    const root = document.documentElement;
    stop = trackInputModality(root);
    const steps: Array<[() => void, string]> = [
      [() => undefined, "pointer"],
      [() => fireEvent.keyDown(document.body, { key: "s", ctrlKey: true }), "pointer"],
      [() => fireEvent.keyDown(document.body, { key: "Shift" }), "pointer"],
      [() => fireEvent.keyDown(document.body, { key: "Tab" }), "keys"],
      [() => fireEvent.keyDown(document.body, { key: "o", ctrlKey: true }), "keys"],
      [() => fireEvent.pointerDown(document.body), "pointer"],
      [() => fireEvent.keyDown(document.body, { key: "End" }), "keys"],
    ];
    for (const [step, expected] of steps) {
      step();
      expect(root.dataset.input).toBe(expected);
    }
    stop();
    stop = null;
    fireEvent.pointerDown(document.body);
    expect(root.dataset.input).toBe("keys");
  });
});
