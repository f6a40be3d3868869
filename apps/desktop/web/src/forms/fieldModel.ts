// What the form panel reads off the listed fields and the tab's fills.
import type { FieldFill } from "../engine/editPlan";
import type { FormFieldInfo } from "../engine/wire";

/** The value of a ticked check box or radio button. */
export const CHECKED = "да";

/**
 * A listed widget; the backend adds each button's own "on" value, the tab
 * the document it belongs to (a tab may hold several forms).
 */
export type FormField = FormFieldInfo & { exportValue?: string | null; source?: number };

/** Whether `fill` answers `field`: the same name in the same document. */
export const fillsField = (fill: FieldFill, field: Pick<FormField, "name" | "source">) =>
  fill.name === field.name && fill.source === field.source;

/** The key of a field's group (its name within its document). */
const groupKey = (field: Pick<FormField, "name" | "source">) => `${field.source ?? ""}:${field.name}`;

/** Filled here: not read-only, and a text field, check box or radio button. */
export const isFillable = (field: FormField) =>
  !field.readOnly && (field.kind === "text" || field.kind === "checkbox" || field.kind === "radio");

/** The name shown: the last dot-separated part without a trailing index, or the whole name. */
export function fieldLabel(field: Pick<FormField, "name">): string {
  const name = field.name.trim();
  if (!name) return "Поле без имени";
  const last = (name.split(".").pop() ?? "").replace(/\[\d+\]$/, "");
  return last || name;
}

/**
 * The fill a radio button sends: its own value, so that exactly this button
 * of its group is chosen ("да" when the document gives none).
 */
export const radioValue = (field: FormField) => field.exportValue || CHECKED;

/** Current value of a widget: its group's fill when there is one, else its own value, else "". */
export function currentValue(field: FormField, fills: readonly FieldFill[]): string {
  return valueWith(
    field,
    fills.find((candidate) => fillsField(candidate, field)),
  );
}

function valueWith(field: FormField, fill: FieldFill | undefined): string {
  if (!fill) return field.value ?? "";
  if (field.kind === "radio") return fill.value === radioValue(field) ? CHECKED : "";
  return fill.value;
}

/** The first fill of each field (name within its document), as currentValue finds them. */
function fillsByName(fills: readonly FieldFill[]): Map<string, FieldFill> {
  const out = new Map<string, FieldFill>();
  for (const fill of fills) {
    const key = groupKey(fill);
    if (!out.has(key)) out.set(key, fill);
  }
  return out;
}

/**
 * The fields as the panel counts them: a radio group counts once (filled
 * when one of its buttons is chosen), every other widget on its own.
 */
function countedFields(
  fields: readonly FormField[],
  fills: readonly FieldFill[],
): Array<{ field: FormField; value: string }> {
  const out: Array<{ field: FormField; value: string }> = [];
  const groups = new Map<string, { field: FormField; value: string }>();
  const byName = fillsByName(fills);
  for (const field of fields) {
    const value = valueWith(field, byName.get(groupKey(field)));
    if (field.kind !== "radio") {
      out.push({ field, value });
      continue;
    }
    const group = groups.get(groupKey(field));
    if (!group) {
      const entry = { field, value };
      groups.set(groupKey(field), entry);
      out.push(entry);
    } else if (value) {
      group.value = value;
    }
  }
  return out;
}

/** "Заполнено {filled} из {total}": fillable fields, and those with a value. */
export function fillCounts(
  fields: readonly FormField[],
  fills: readonly FieldFill[],
): { filled: number; total: number } {
  const fillable = countedFields(fields, fills).filter(({ field }) => isFillable(field));
  return { filled: fillable.filter(({ value }) => value !== "").length, total: fillable.length };
}

/** Required fields that can be filled and are still empty. */
export function requiredLeft(fields: readonly FormField[], fills: readonly FieldFill[] = []): number {
  return countedFields(fields, fills).filter(({ field, value }) => field.required && !field.readOnly && value === "")
    .length;
}

/**
 * For each field, whether it belongs to the "Незаполненные" list: its
 * value, or for a radio button its group's, is empty.
 */
export function emptyFieldsOf(fields: readonly FormField[], fills: readonly FieldFill[]): boolean[] {
  const byName = fillsByName(fills);
  const values = fields.map((field) => valueWith(field, byName.get(groupKey(field))));
  const answeredGroups = new Set<string>();
  fields.forEach((field, index) => {
    if (field.kind === "radio" && values[index] !== "") answeredGroups.add(groupKey(field));
  });
  return fields.map((field, index) =>
    field.kind === "radio" ? !answeredGroups.has(groupKey(field)) : values[index] === "",
  );
}

/** Why a field cannot be filled here (shown untranslated). */
export function notFillableReason(field: FormField): string {
  if (field.readOnly) return "Автор документа запретил менять это поле.";
  switch (field.kind) {
    case "signature":
      return "Место под электронную подпись — её ставят не здесь.";
    case "pushButton":
      return "Это кнопка, а не поле для ответа.";
    case "comboBox":
    case "listBox":
      return "Выбор из списка пока не заполняется — ограничение движка PDF.";
    default:
      return "Тип поля не распознан.";
  }
}
