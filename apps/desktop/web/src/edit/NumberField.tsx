// A number field of the edit panels: shows the value rounded to one decimal,
// follows it while not focused, and commits what was typed on leaving
// (Enter leaves, Escape restores and leaves).
import { useState } from "react";
import { formatNumber, readNumberField } from "./inspectorModel";

type Props = {
  label: string;
  value: number;
  min?: number;
  className?: string;
  onCommit: (value: number) => void;
};

export function NumberField({ label, value, min, className, onCommit }: Props) {
  const [draft, setDraft] = useState<string | null>(null);
  const shown = draft ?? formatNumber(value);
  return (
    <label className={className ?? "number-field"}>
      <span>{label}</span>
      <input
        type="text"
        inputMode="decimal"
        value={shown}
        onFocus={() => setDraft(formatNumber(value))}
        onChange={(e) => setDraft(e.target.value)}
        onBlur={() => {
          const next = draft === null ? null : readNumberField(draft, value, min);
          setDraft(null);
          if (next !== null) onCommit(next);
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter") e.currentTarget.blur();
          if (e.key === "Escape") {
            setDraft(formatNumber(value));
            // The restored text is what the blur reads.
            const input = e.currentTarget;
            queueMicrotask(() => input.blur());
          }
        }}
      />
    </label>
  );
}
