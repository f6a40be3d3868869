// The third bar of the annotate mode: the current tool or selected mark,
// the draw tool's brushes, the colour palette with a custom colour, the
// line width and the tool's hint.
import { useRef, useState } from "react";
import type { Rgb } from "../engine/editPlan";
import { DecimalField } from "../shared/DecimalField";
import { readDecimal } from "../shared/numbers";
import { toolById } from "../workspace/tools";
import { useT } from "../i18n";
import { sameColor, вHex } from "./colors/colorMath";
import { ColorPicker } from "./colors/ColorPicker";
import type { Anchor } from "./colors/placement";
import { BRUSHES, brushById, MAX_PEN_WIDTH, MIN_PEN_WIDTH } from "./ink/ink";
import { markPalette, toolHint, toolName } from "./marks/palettes";

export type ToolSettingsProps = {
  tool: string | null;
  editingPlaced: boolean;
  color: Rgb;
  onColor: (color: Rgb) => void;
  custom: boolean;
  brush: string;
  onBrush: (id: string) => void;
  penWidth: number;
  onPenWidth: (width: number) => void;
};

/** A typed width: "," reads as the point; a finite number above 0 is kept within 0.5..24, anything else is ignored. */
export function readWidth(text: string): number | null {
  const n = readDecimal(text);
  if (n === null || n <= 0) return null;
  return Math.min(MAX_PEN_WIDTH, Math.max(MIN_PEN_WIDTH, n));
}

const widthText = (width: number) => width.toFixed(1);

function WidthField({ width, onWidth }: { width: number; onWidth: (w: number) => void }) {
  const t = useT();
  return (
    <span className="tool-width-field">
      <DecimalField
        aria-label={t("Толщина линии")}
        value={width}
        format={widthText}
        selectOnFocus
        onCommit={(text) => {
          const w = readWidth(text);
          if (w !== null) onWidth(w);
        }}
      />
      {t("пт")}
    </span>
  );
}

export function ToolSettings(props: ToolSettingsProps) {
  const t = useT();
  const { tool, editingPlaced, color, custom, penWidth } = props;
  const [picker, setPicker] = useState<Anchor | null>(null);
  const customButton = useRef<HTMLButtonElement>(null);

  const makes = toolById(tool)?.makes;
  let body;
  if (tool === null)
    body = <span className="tool-hint">{t("Выберите инструмент во второй полосе или пометку на странице")}</span>;
  else if (makes === "cover")
    body = (
      <>
        <strong className="tool-name">{t("Замазка")}</strong>
        <span className="tool-hint">
          {t("Убирает текст из файла, а не закрашивает его. На скане только закрасит.")}
        </span>
      </>
    );
  else {
    const palette = markPalette(tool);
    const activeBrush = brushById(props.brush);
    body = (
      <>
        <strong className="tool-name">
          {t(toolName(tool))}
          {editingPlaced && <span className="tool-tag">{t("выделено")}</span>}
        </strong>
        {makes === "drawing" && !editingPlaced && (
          <span className="tool-brushes" role="group" aria-label={t("Кисть")}>
            {BRUSHES.map((b) => {
              const w = Math.min(11, Math.max(1, b.id === activeBrush.id ? penWidth : 0.85 * b.width));
              return (
                <button
                  type="button"
                  key={b.id}
                  className={b.id === activeBrush.id ? "tool-brush on" : "tool-brush"}
                  aria-pressed={b.id === activeBrush.id}
                  title={`${t(b.name)} — ${t(b.hint)}`}
                  onClick={() => props.onBrush(b.id)}
                >
                  <svg width="28" height="14" aria-hidden="true">
                    <path
                      d="M 3 10 Q 10 2 14 7 T 25 5"
                      fill="none"
                      stroke={вHex(color)}
                      strokeWidth={w}
                      strokeOpacity={b.opacity}
                      strokeLinecap="round"
                    />
                  </svg>
                  {t(b.name)}
                </button>
              );
            })}
          </span>
        )}
        <span className="tool-palette" role="group" aria-label={t("Цвет пометки")}>
          {palette.map((entry) => (
            <button
              type="button"
              key={entry.name}
              className={sameColor(entry.color, color) ? "tool-swatch on" : "tool-swatch"}
              style={{ background: вHex(entry.color) }}
              title={t(entry.name)}
              aria-label={t(entry.name)}
              aria-pressed={sameColor(entry.color, color)}
              onClick={() => props.onColor(entry.color)}
            />
          ))}
          <button
            type="button"
            ref={customButton}
            className={custom ? "tool-custom on" : "tool-custom"}
            title={t("Свой цвет и веера RAL, NCS, Pantone")}
            aria-label={t("Свой цвет")}
            aria-pressed={custom}
            onClick={() => {
              if (picker) return setPicker(null);
              const r = customButton.current!.getBoundingClientRect();
              setPicker({ left: r.left, top: r.top, right: r.right, bottom: r.bottom });
            }}
          >
            {custom && <span className="tool-custom-dot" style={{ background: вHex(color) }} />}
          </button>
        </span>
        {makes === "drawing" && (
          <span className="tool-width">
            {t("Толщина")}
            <input
              type="range"
              min={MIN_PEN_WIDTH}
              max={MAX_PEN_WIDTH}
              step={0.1}
              value={penWidth}
              aria-label={t("Толщина линии")}
              title={`${t("Толщина линии")} — ${t("двойной щелчок вернёт")} ${activeBrush.width} ${t("пт")}`}
              onChange={(e) => props.onPenWidth(Number(e.target.value))}
              onDoubleClick={() => props.onPenWidth(activeBrush.width)}
            />
            <WidthField width={penWidth} onWidth={props.onPenWidth} />
          </span>
        )}
        <span className="tool-hint">{t(toolHint(tool, editingPlaced))}</span>
      </>
    );
  }

  return (
    <div className="tool-settings" role="toolbar" aria-label={t("Настройки инструмента")}>
      {body}
      {picker && tool !== null && makes !== "cover" && (
        <ColorPicker
          anchor={picker}
          color={color}
          palette={markPalette(tool).map((e) => e.color)}
          onPick={props.onColor}
          onClose={() => setPicker(null)}
        />
      )}
    </div>
  );
}
