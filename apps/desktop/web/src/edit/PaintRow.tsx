// One paint row of the inspector ("Заливка", "Обводка"): colour, colour fans,
// opacity and, for the stroke, its width; or "нет" when the object has no
// such colour.
import { useRef, useState } from "react";
import type { Rgb } from "../engine/editPlan";
import { fill, useT } from "../i18n";
import { ColorPicker } from "../annotate/colors/ColorPicker";
import { вHex, изHex } from "../annotate/colors/colorMath";
import type { Anchor } from "../annotate/colors/placement";
import { InspectorNumberField } from "./InspectorNumberField";

export type Paint = { color: Rgb; alpha: number };

type Props = {
  label: string;
  paint: Paint | undefined;
  onChange: (color: Rgb, alpha: number) => void;
  /** The stroke's width and its change; absent for the fill. */
  width?: number;
  onWidth?: (width: number) => void;
};

export function PaintRow({ label, paint, onChange, width, onWidth }: Props) {
  const t = useT();
  const fans = useRef<HTMLButtonElement>(null);
  const [anchor, setAnchor] = useState<Anchor | null>(null);
  return (
    <div className="paint-row">
      <span className="paint-label">{label}</span>
      {paint ? (
        <>
          <input
            type="color"
            aria-label={label + t(": цвет")}
            value={вHex(paint.color).toLowerCase()}
            onChange={(e) => {
              const color = изHex(e.target.value);
              if (color) onChange(color, paint.alpha);
            }}
          />
          <button
            ref={fans}
            type="button"
            className="paint-fans"
            title={t("Веера RAL, NCS, Pantone")}
            aria-label={t("Веера RAL, NCS, Pantone")}
            onClick={() => {
              const box = fans.current?.getBoundingClientRect();
              setAnchor(anchor || !box ? null : { left: box.left, top: box.top, right: box.right, bottom: box.bottom });
            }}
          >
            ⋯
          </button>
          <input
            type="range"
            min={0}
            max={255}
            value={paint.alpha}
            aria-label={label + t(": непрозрачность")}
            title={fill(t("Непрозрачность {n}% — двойной щелчок вернёт 100%"), {
              n: Math.round((paint.alpha / 255) * 100),
            })}
            onChange={(e) => onChange(paint.color, Number(e.target.value))}
            onDoubleClick={() => onChange(paint.color, 255)}
          />
          {anchor && (
            <ColorPicker
              anchor={anchor}
              color={paint.color}
              onPick={(color) => onChange(color, paint.alpha)}
              onClose={() => setAnchor(null)}
            />
          )}
        </>
      ) : (
        <button
          type="button"
          className="paint-none"
          title={t("У элемента этого цвета нет. Нажмите, чтобы задать.")}
          onClick={() => onChange([0, 0, 0], 255)}
        >
          {t("нет")}
        </button>
      )}
      {onWidth && (
        <InspectorNumberField
          className="number-field paint-width"
          label={t("пт")}
          value={width ?? 1}
          min={0}
          onCommit={onWidth}
        />
      )}
    </div>
  );
}
