import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DecimalField } from "./DecimalField";
import { readDecimal } from "./numbers";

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

describe("DecimalField", () => {
  const field = () => {
    const onCommit = vi.fn();
    render(<DecimalField aria-label="Толщина" value={2} format={(v) => v.toFixed(1)} onCommit={onCommit} />);
    return { input: screen.getByLabelText<HTMLInputElement>("Толщина"), onCommit };
  };

  it("Enter commits the typed text and shows the value again", () => {
    const { input, onCommit } = field();
    input.focus();
    fireEvent.change(input, { target: { value: "3,5" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(onCommit).toHaveBeenCalledWith("3,5");
    expect(input.value).toBe("2.0");
    expect(document.activeElement).not.toBe(input);
  });

  it("Escape puts the value back and leaves without committing; the next leave commits again", () => {
    const { input, onCommit } = field();
    input.focus();
    fireEvent.change(input, { target: { value: "9" } });
    fireEvent.keyDown(input, { key: "Escape" });
    expect(onCommit).not.toHaveBeenCalled();
    expect(input.value).toBe("2.0");
    expect(document.activeElement).not.toBe(input);
    input.focus();
    fireEvent.change(input, { target: { value: "4" } });
    input.blur();
    expect(onCommit).toHaveBeenCalledWith("4");
  });
});
