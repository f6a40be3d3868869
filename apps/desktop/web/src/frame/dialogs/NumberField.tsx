// A number field of the Pages-mode dialogs. While the person types, the
// field shows what was typed and reports every entry; the dialog turns the
// entry into a setting by its own rules, and the field shows that setting
// again once it loses the focus.
import { useState } from "react";
import { readDecimal } from "../../shared/numbers";

/** The typed number, or null for an empty or unreadable entry. */
export const readEntry = readDecimal;

export const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export type NumberFieldProps = {
  label: string;
  value: number;
  min?: number;
  max?: number;
  step?: number;
  onEntry: (text: string) => void;
  children?: React.ReactNode;
};

export function NumberField({ label, value, min, max, step, onEntry, children }: NumberFieldProps) {
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <label>
      <span>{label}</span>
      <input
        type="number"
        inputMode="decimal"
        min={min}
        max={max}
        step={step}
        value={draft ?? String(value)}
        onChange={(event) => {
          setDraft(event.target.value);
          onEntry(event.target.value);
        }}
        onBlur={() => setDraft(null)}
      />
      {children}
    </label>
  );
}
