// The number field of the object inspector's panels: shows the value rounded to one decimal,
// follows it while not focused, and commits what was typed on leaving
// (Enter leaves, Escape restores and leaves).
import { DecimalField } from "../shared/DecimalField";
import { formatNumber, readNumberField } from "./inspectorModel";

type Props = {
  label: string;
  value: number;
  min?: number;
  className?: string;
  onCommit: (value: number) => void;
};

export function InspectorNumberField({ label, value, min, className, onCommit }: Props) {
  return (
    <label className={className ?? "number-field"}>
      <span>{label}</span>
      <DecimalField
        value={value}
        format={formatNumber}
        onCommit={(text) => {
          const next = readNumberField(text, value, min);
          if (next !== null) onCommit(next);
        }}
      />
    </label>
  );
}
