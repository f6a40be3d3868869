import { describe, expect, it } from "vitest";
import {
  currentValue,
  fieldLabel,
  fillCounts,
  emptyFieldsOf,
  isFillable,
  radioValue,
  requiredLeft,
  type FormField,
} from "./fieldModel";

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

describe("field labels", () => {
  it.each([
    ["form1[0].page1[0].Name[0]", "Name"],
    ["[0]", "[0]"],
    ["   ", "Поле без имени"],
    ["", "Поле без имени"],
    ["  Фамилия  ", "Фамилия"],
    ["a.b.", "a.b."],
  ])("%j is shown as %j", (name, label) => expect(fieldLabel({ name })).toBe(label));
});

describe("values and counts", () => {
  const radios = ["a", "b", "c"].map((exportValue, i) =>
    field("choice", { kind: "radio", exportValue, x: i * 20, required: true }),
  );
  const fields = [
    field("name", { value: "Иван", required: true }),
    field("agree", { kind: "checkbox" }),
    ...radios,
    field("locked", { kind: "checkbox", readOnly: true }),
    field("pick", { kind: "comboBox", value: null }),
  ];

  it("a required field the document fills does not count; cleared in the panel it does", () => {
    expect(requiredLeft(fields)).toBe(1); // the radio group, counted once
    expect(requiredLeft(fields, [{ name: "name", value: "" }])).toBe(2);
    expect(requiredLeft(fields, [{ name: "choice", value: "b" }])).toBe(0);
  });

  it("a radio group counts once and is filled when one of its buttons is chosen; read-only and unsupported fields are not counted", () => {
    expect(fillCounts(fields, [])).toEqual({ filled: 1, total: 3 });
    expect(
      fillCounts(fields, [
        { name: "choice", value: "c" },
        { name: "agree", value: "да" },
      ]),
    ).toEqual({ filled: 3, total: 3 });
    expect(isFillable(fields[5])).toBe(false);
    expect(isFillable(fields[6])).toBe(false);
  });

  it("a radio fill names its button by the button's own value; each button shows its own state", () => {
    const fills = [{ name: "choice", value: radioValue(radios[1]) }];
    expect(radios.map((r) => currentValue(r, fills))).toEqual(["", "да", ""]);
    expect(radioValue(field("x", { kind: "radio", exportValue: null }))).toBe("да");
    const radioAt = radios.map((r) => fields.indexOf(r));
    expect(radioAt.map((i) => emptyFieldsOf(fields, fills)[i])).toEqual([false, false, false]);
    expect(radioAt.map((i) => emptyFieldsOf(fields, [])[i])).toEqual([true, true, true]);
  });

  it("two fields with one name share one current value; unfilled read-only and unsupported fields count as empty", () => {
    const twins = [field("same", { value: "x" }), field("same", { value: "x", page: 1 })];
    expect(twins.map((f) => currentValue(f, [{ name: "same", value: "y" }]))).toEqual(["y", "y"]);
    expect(emptyFieldsOf(fields, [])[5]).toBe(true);
    expect(emptyFieldsOf(fields, [])[6]).toBe(true);
  });
});
