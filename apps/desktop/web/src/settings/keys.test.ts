import { describe, expect, it } from "vitest";
import { isMacLike, keyIs, keyMatches, modifierHeld, modifierLabel, shortcutText } from "./keys";

describe("keyIs", () => {
  it.each([
    ["the physical Z key on a Russian layout", { code: "KeyZ", key: "я" }, "z", true],
    ["the Latin letter typed", { code: "KeyZ", key: "z" }, "z", true],
    ["the letter typed with Shift", { code: "KeyZ", key: "Z" }, "z", true],
    ["the letter typed from another key (AZERTY W)", { code: "KeyW", key: "z" }, "z", true],
    ["another key typing a Cyrillic letter", { code: "KeyQ", key: "й" }, "z", false],
    ["a digit key", { code: "Digit1", key: "1" }, "z", false],
  ])("%s", (_, event, letter, expected) => {
    expect(keyIs(event, letter)).toBe(expected);
  });

  it("counts Ctrl with the physical Z on a Russian layout as Ctrl+Z", () => {
    const event = new KeyboardEvent("keydown", { code: "KeyZ", key: "я", ctrlKey: true });
    expect(modifierHeld(event) && keyIs(event, "z")).toBe(true);
  });
});

describe("keyMatches", () => {
  it.each([
    [{ code: "BracketLeft", key: "х" }, true], // Russian layout on the [ key
    [{ code: "Digit9", key: "[" }, true], // a layout that types [ elsewhere
    [{ code: "BracketRight", key: "]" }, false],
  ])("%j matches BracketLeft or [: %s", (event, expected) => {
    expect(keyMatches(event, "BracketLeft", "[")).toBe(expected);
  });
});

describe("modifier labels", () => {
  it.each([
    ["Linux x86_64", false, "Ctrl", "Ctrl+S", "Ctrl+Shift+Z"],
    ["", false, "Ctrl", "Ctrl+S", "Ctrl+Shift+Z"],
    ["MacIntel", true, "⌘", "⌘+S", "⌘+Shift+Z"],
    ["iPad", true, "⌘", "⌘+S", "⌘+Shift+Z"],
  ])("on %j", (platform, mac, label, save, redo) => {
    expect(isMacLike(platform)).toBe(mac);
    expect(modifierLabel(platform)).toBe(label);
    expect(shortcutText("S", {}, platform)).toBe(save);
    expect(shortcutText("Z", { shift: true }, platform)).toBe(redo);
  });

  it("are Ctrl in this window", () => {
    expect(modifierLabel()).toBe("Ctrl");
  });

  it("take Control or Command as the modifier", () => {
    expect(modifierHeld({ ctrlKey: true, metaKey: false })).toBe(true);
    expect(modifierHeld({ ctrlKey: false, metaKey: true })).toBe(true);
    expect(modifierHeld({ ctrlKey: false, metaKey: false })).toBe(false);
  });
});
