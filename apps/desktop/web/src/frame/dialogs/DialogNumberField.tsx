// The number field of the Pages-mode dialogs, reporting every entry. While the person types, the
// field shows what was typed and reports every entry; the dialog turns the
// entry into a setting by its own rules, and the field shows that setting
// again once it loses the focus. Escape reports the entry it had when
// focused, so the setting goes back (the shared number field's rule).
import { DecimalField } from "../../shared/DecimalField";

export type DialogNumberFieldProps = {
  label: string;
  value: number;
  min?: number;
  max?: number;
  step?: number;
  onEntry: (text: string) => void;
  children?: React.ReactNode;
};

export function DialogNumberField({ label, value, min, max, step = 1, onEntry, children }: DialogNumberFieldProps) {
  return (
    <label>
      <span>{label}</span>
      <DecimalField
        value={value}
        min={min}
        max={max}
        step={step}
        negative={min !== undefined && min < 0}
        onEntry={onEntry}
      />
      {children}
    </label>
  );
}
