import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FormField } from "./fieldModel";
import { FormPanel } from "./FormPanel";

const field = (name: string, extra: Partial<FormField> = {}): FormField => ({
  name,
  required: false,
  kind: "text",
  page: 0,
  x: 0,
  y: 0,
  width: 100,
  height: 20,
  value: "",
  options: [],
  readOnly: false,
  multiline: false,
  ...extra,
});

const fields = [
  field("name", { value: "Иван" }),
  field("choice", { kind: "radio", exportValue: "a" }),
  field("choice", { kind: "radio", exportValue: "b", page: 1 }),
  field("locked", { kind: "checkbox", readOnly: true }),
];

function panel(fills = [] as Array<{ name: string; value: string }>) {
  const onChange = vi.fn();
  const onReveal = vi.fn();
  const view = render(
    <FormPanel fields={fields} fills={fills} onChange={onChange} onReveal={onReveal} onClose={() => undefined} />,
  );
  return { onChange, onReveal, view };
}

afterEach(cleanup);

describe("FormPanel", () => {
  it("moving focus through a text field records nothing; a changed value is recorded when leaving, Enter leaves", () => {
    const { onChange, view } = panel();
    const input = view.container.querySelector("input.form-input") as HTMLInputElement;
    fireEvent.focus(input);
    fireEvent.blur(input);
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: "Пётр" } });
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.keyDown(input, { key: "Enter" });
    fireEvent.blur(input);
    expect(onChange).toHaveBeenCalledWith("name", "Пётр");
  });

  it("each radio button is its own entry and sends its own value; a read-only box is disabled and says why", () => {
    const { onChange, view } = panel();
    const radios = view.container.querySelectorAll<HTMLInputElement>("input[type=radio]");
    expect(radios).toHaveLength(2);
    // Each names itself by its own value, the two of one group told apart.
    expect([...radios].map((radio) => radio.closest("label")!.textContent)).toEqual(["a", "b"]);
    fireEvent.click(radios[1]);
    expect(onChange).toHaveBeenCalledWith("choice", "b");
    const locked = view.container.querySelector<HTMLInputElement>("input[type=checkbox]")!;
    expect(locked.disabled).toBe(true);
    expect(screen.getByText("Автор документа запретил менять это поле.")).toBeTruthy();
    expect(view.container.querySelector(".form-summary")?.textContent).toBe("Заполнено 1 из 2");
  });

  it("the filter lists the empty fields, read-only ones included; the name reveals the field", () => {
    const { onReveal, view } = panel([{ name: "choice", value: "a" }]);
    fireEvent.click(screen.getByText("Незаполненные"));
    expect([...view.container.querySelectorAll(".form-field-name")].map((b) => b.textContent)).toEqual(["locked"]);
    fireEvent.click(screen.getByText("locked"));
    expect(onReveal).toHaveBeenCalledWith(fields[3]);
  });

  it("fields of several documents stand under their names; an answer names the field's document", () => {
    const onChange = vi.fn();
    const merged = [
      field("Name", { source: 1, value: "Иван" }),
      field("Name", { source: 2 }),
      field("Check", { source: 2, kind: "checkbox" }),
    ];
    const files = new Map([
      [1, "первая.pdf"],
      [2, "вторая.pdf"],
    ]);
    const fills = [{ name: "Name", value: "Борис", source: 2 }];
    const view = render(
      <FormPanel
        fields={merged}
        fills={fills}
        files={files}
        onChange={onChange}
        onReveal={() => undefined}
        onClose={() => undefined}
      />,
    );
    const entries = [...view.container.querySelectorAll<HTMLElement>(".form-field")];
    expect(entries.map((entry) => entry.querySelector(".form-file")?.textContent ?? null)).toEqual([
      "первая.pdf",
      "вторая.pdf",
      null,
    ]);
    const inputs = entries.map((entry) => entry.querySelector<HTMLInputElement>("input"));
    // One name, two documents: each shows its own value.
    expect([inputs[0]!.value, inputs[1]!.value]).toEqual(["Иван", "Борис"]);
    fireEvent.focus(inputs[0]!);
    fireEvent.change(inputs[0]!, { target: { value: "Анна" } });
    fireEvent.blur(inputs[0]!);
    fireEvent.click(inputs[2]!);
    expect(onChange.mock.calls).toEqual([
      ["Name", "Анна", 1],
      ["Check", "да", 2],
    ]);
  });

  it("a document without fields says so", () => {
    const view = render(
      <FormPanel
        fields={[]}
        fills={[]}
        onChange={() => undefined}
        onReveal={() => undefined}
        onClose={() => undefined}
      />,
    );
    expect(view.container.querySelector(".form-hint")?.textContent).toMatch(/полей формы нет/);
    // While the form is being listed the panel waits, saying nothing about fields yet.
    view.rerender(
      <FormPanel
        fields={null}
        fills={[]}
        onChange={() => undefined}
        onReveal={() => undefined}
        onClose={() => undefined}
      />,
    );
    expect(view.container.querySelector("[aria-busy='true'] [role='status']")?.textContent).toBe("Загружаю…");
    expect(view.container.textContent).not.toMatch(/полей формы нет/);
  });

  it("a form of thousands of fields shows a window of them; scrolling and the filter reach every one", () => {
    const many = Array.from({ length: 30_000 }, (_, i) => field(`f${i}`, { value: i % 2 === 0 ? "x" : "" }));
    const view = render(
      <div style={{ overflowY: "auto", height: "500px" }} data-testid="frame">
        <FormPanel
          fields={many}
          fills={[]}
          onChange={() => undefined}
          onReveal={() => undefined}
          onClose={() => undefined}
        />
      </div>,
    );
    const names = () => [...view.container.querySelectorAll(".form-field-name")].map((n) => n.textContent);
    expect(names().length).toBeLessThan(200);
    expect(names()[0]).toBe("f0");
    expect(view.container.querySelector(".form-summary")?.textContent).toContain("15000 из 30000");
    expect(view.container.querySelector(".form-capped")).toBeNull();
    // Scrolled to the end (the frame's own box does not move; the list's moves up as it scrolls).
    const frame = screen.getByTestId("frame");
    const list = view.container.querySelector(".form-list") as HTMLElement;
    vi.spyOn(list, "getBoundingClientRect").mockImplementation(() => ({ top: -frame.scrollTop }) as DOMRect);
    act(() => {
      frame.scrollTop = 30_000 * 76;
      fireEvent.scroll(frame);
    });
    expect(names().at(-1)).toBe("f29999");
    expect(names()).not.toContain("f0");
    // The filter's list is every empty field, its last one reached too.
    fireEvent.click(screen.getByRole("button", { name: "Незаполненные" }));
    expect(names()[0]).toBe("f1");
    const filtered = view.container.querySelector(".form-list") as HTMLElement;
    vi.spyOn(filtered, "getBoundingClientRect").mockImplementation(() => ({ top: -frame.scrollTop }) as DOMRect);
    act(() => {
      frame.scrollTop = 15_000 * 76;
      fireEvent.scroll(frame);
    });
    expect(names().at(-1)).toBe("f29999");
  }, 60_000);
});
