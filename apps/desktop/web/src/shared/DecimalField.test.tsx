import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DecimalField } from "./DecimalField";
import { readDecimal, typedNumber } from "./numbers";

afterEach(cleanup);

describe("readDecimal", () => {
  it.each([
    ["12", 12],
    [" 1,5 ", 1.5],
    ["0.25", 0.25],
    ["-3,75", -3.75],
    ["", null],
    ["   ", null],
    ["1,2,3", null],
    ["abc", null],
    ["Infinity", null],
  ])("reads %j as %j", (text, value) => {
    expect(readDecimal(text)).toBe(value);
  });
});

describe("typedNumber", () => {
  it.each([
    ["1a,5b", false, "1,5"],
    ["12.5 pt", false, "12.5"],
    ["-30", false, "30"],
    ["-30", true, "-30"],
    ["3-0", true, "30"],
    ["e5", false, "5"],
  ])("keeps of %j (negatives %j) %j", (text, negative, kept) => {
    expect(typedNumber(text, negative)).toBe(kept);
  });
});

type Step = string | { key: string } | "blur";

describe("DecimalField", () => {
  // A field showing 2 with one decimal, stepping by 0.5 within 0..3.
  const field = () => {
    const onCommit = vi.fn();
    const onEntry = vi.fn();
    render(
      <DecimalField
        aria-label="Толщина"
        value={2}
        format={(v) => v.toFixed(1)}
        step={0.5}
        min={0}
        max={3}
        onCommit={onCommit}
        onEntry={onEntry}
      />,
    );
    return { input: screen.getByLabelText<HTMLInputElement>("Толщина"), onCommit, onEntry };
  };

  it.each<[string, Step[], string[], string | null, string, boolean]>([
    // case, what the person does after focusing, committed texts, last entry, shown, still focused
    ["Enter commits the typed text", ["3,5", { key: "Enter" }], ["3,5"], "3,5", "2.0", false],
    ["leaving commits the typed text", ["1,25", "blur"], ["1,25"], "1,25", "2.0", false],
    ["letters are dropped as they are typed", ["1a,5b", { key: "Enter" }], ["1,5"], "1,5", "2.0", false],
    ["leaving with nothing typed commits nothing", ["blur"], [], null, "2.0", false],
    ["Escape puts the text at focus back and commits nothing", ["9", { key: "Escape" }], [], "2.0", "2.0", false],
    // and stays in the field: the Escape is the dialog's, which closes.
    ["Escape with nothing typed reports nothing", [{ key: "Escape" }], [], null, "2.0", true],
    [
      "the up arrow steps and stops at the maximum",
      [{ key: "ArrowUp" }, { key: "ArrowUp" }, { key: "ArrowUp" }],
      [],
      "3.0",
      "3.0",
      true,
    ],
    [
      "the down arrow steps from the typed number",
      ["0,7", { key: "ArrowDown" }, { key: "Enter" }],
      ["0.5"],
      "0.5",
      "2.0",
      false,
    ],
    ["a typed number equal to the old one still commits", ["2", { key: "Enter" }], ["2"], "2", "2.0", false],
    // "1" typed over a selected "1": the text is as it was, so the field sees no change, but a key was typed.
    [
      "a key that leaves the text as it was still commits on Enter",
      [{ key: "2" }, { key: "Enter" }],
      ["2.0"],
      null,
      "2.0",
      false,
    ],
    [
      "Ctrl with a letter is no typing",
      [{ key: "c", ctrlKey: true } as { key: string }, "blur"],
      [],
      null,
      "2.0",
      false,
    ],
  ])("%s", (_case, steps, committed, lastEntry, shown, focused) => {
    const { input, onCommit, onEntry } = field();
    act(() => input.focus());
    for (const step of steps) {
      if (step === "blur") act(() => input.blur());
      else if (typeof step === "string") fireEvent.change(input, { target: { value: step } });
      else fireEvent.keyDown(input, step);
    }
    expect(onCommit.mock.calls.map(([text]) => text)).toEqual(committed);
    expect(onEntry.mock.calls.at(-1)?.[0] ?? null).toBe(lastEntry);
    expect(input.value).toBe(shown);
    expect(document.activeElement === input).toBe(focused);
  });

  it("Escape goes no further than the field; after it the next leave commits again", () => {
    const onCommit = vi.fn();
    const around = vi.fn();
    render(
      <div onKeyDown={around}>
        <DecimalField aria-label="Кегль" value={10} onCommit={onCommit} />
      </div>,
    );
    const input = screen.getByLabelText<HTMLInputElement>("Кегль");
    act(() => input.focus());
    fireEvent.change(input, { target: { value: "9" } });
    // fireEvent answers false when the default was prevented: window listeners leave the key alone.
    expect(fireEvent.keyDown(input, { key: "Escape" })).toBe(false);
    expect(around).not.toHaveBeenCalled();
    act(() => input.focus());
    fireEvent.change(input, { target: { value: "4" } });
    act(() => input.blur());
    expect(onCommit.mock.calls).toEqual([["4"]]);
  });

  it("Escape with nothing typed is left to the dialog around the field", () => {
    const around = vi.fn();
    render(
      <div onKeyDown={around}>
        <DecimalField aria-label="Слева" value={10} />
      </div>,
    );
    const input = screen.getByLabelText<HTMLInputElement>("Слева");
    act(() => input.focus());
    expect(fireEvent.keyDown(input, { key: "Escape" })).toBe(true);
    expect(around).toHaveBeenCalledTimes(1);
  });
});
