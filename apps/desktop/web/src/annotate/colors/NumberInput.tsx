// A small number field of the colour picker: whole numbers (a typed fraction
// is rounded); leaving it (or
// Enter) commits the number clamped to 0..max (empty commits 0), Escape puts
// it back and leaves the picker open (the shared number field's rule).
import { DecimalField } from "../../shared/DecimalField";
import { readDecimal } from "../../shared/numbers";

const rounded = (value: number) => String(Math.round(value));

export function NumberInput({
  label,
  value,
  max,
  onCommit,
}: {
  label: string;
  value: number;
  max: number;
  onCommit: (n: number) => void;
}) {
  return (
    <label className="color-field">
      <span>{label}</span>
      <DecimalField
        aria-label={label}
        value={value}
        format={rounded}
        selectOnFocus
        onCommit={(text) => onCommit(Math.min(max, Math.max(0, Math.round(readDecimal(text) ?? 0))))}
      />
    </label>
  );
}
