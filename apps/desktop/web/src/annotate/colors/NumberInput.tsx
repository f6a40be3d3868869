// A small number field of the colour picker: typing keeps digits, leaving
// it (or Enter) commits the number clamped to 0..max (empty commits 0),
// Escape drops what was typed (and goes no further: the picker stays open).
import { useState } from "react";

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
  const [typed, setTyped] = useState<string | null>(null);
  const commit = () => {
    if (typed === null) return;
    const n = typed === "" ? 0 : Number(typed);
    setTyped(null);
    onCommit(Math.min(max, Math.max(0, n)));
  };
  return (
    <label className="color-field">
      <span>{label}</span>
      <input
        inputMode="numeric"
        aria-label={label}
        data-typing={typed !== null ? "" : undefined}
        value={typed ?? String(Math.round(value))}
        onFocus={(e) => e.target.select()}
        onChange={(e) => setTyped(e.target.value.replace(/\D+/g, ""))}
        onBlur={commit}
        onKeyDown={(e) => {
          if (e.key === "Enter") commit();
          else if (e.key === "Escape") {
            e.stopPropagation();
            setTyped(null);
          }
        }}
      />
    </label>
  );
}
