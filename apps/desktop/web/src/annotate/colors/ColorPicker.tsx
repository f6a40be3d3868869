// The colour popover: preview and code with the colour's fan name, the
// saturation-value square, the hue strip, RGB and HSB fields, quick chips
// and the colour fans. It keeps its own hue, so a grey keeps the hue chosen.
import { useLayoutEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { Rgb } from "../../engine/editPlan";
import { useT } from "../../i18n";
import { useDrag } from "../../shared/pointerDrag";
import { hsvToRgb, rgbToHsv, вHex, изHex } from "./colorMath";
import { colorName } from "./fans";
import { FanBrowser } from "./FanBrowser";
import { NumberInput } from "./NumberInput";
import { popoverPosition, POPOVER_WIDTH, type Anchor } from "./placement";

export type ColorPickerProps = {
  anchor: Anchor;
  color: Rgb;
  palette?: readonly Rgb[];
  onPick: (color: Rgb) => void;
  onClose: () => void;
};

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/**
 * Reports pointer positions (fractions of the element, kept within it) from a
 * press on it until the release, while the primary button is down; the drag
 * is followed as every drag of the page is.
 */
function useSurface(onAt: (fx: number, fy: number) => void) {
  const follow = useDrag();
  // Each move tells the latest render's callback, which knows the colour picked by the move before.
  const latest = useRef(onAt);
  latest.current = onAt;
  const at = (surface: Element, e: { clientX: number; clientY: number }) => {
    const box = surface.getBoundingClientRect();
    latest.current(
      clamp01((e.clientX - box.left) / (box.width || 1)),
      clamp01((e.clientY - box.top) / (box.height || 1)),
    );
  };
  return {
    onPointerDown: (e: ReactPointerEvent<HTMLDivElement>) => {
      const surface = e.currentTarget;
      at(surface, e);
      follow(e, {
        onMove: (_dx, _dy, move) => {
          if (move.buttons & 1) at(surface, move);
        },
      });
    },
  };
}

export function ColorPicker({ anchor, color, palette = [], onPick, onClose }: ColorPickerProps) {
  const t = useT();
  const hsv = rgbToHsv(color);
  const [hue, setHue] = useState(hsv.h);
  const [typedCode, setTypedCode] = useState<string | null>(null);
  const [openFan, setOpenFan] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const box = useRef<HTMLDivElement>(null);
  const [pos, setPos] = useState(() => ({ left: anchor.left - POPOVER_WIDTH - 10, top: anchor.bottom + 6 }));

  // Placed again when the anchor's edges move or a fan opens (the box grows), not for a new anchor object.
  const { left, top, right, bottom } = anchor;
  useLayoutEffect(() => {
    const height = box.current?.offsetHeight || undefined;
    const edges = { left, top, right, bottom };
    setPos(popoverPosition(edges, { width: window.innerWidth, height: window.innerHeight }, height));
  }, [left, top, right, bottom, openFan]);

  const latestClose = useRef(onClose);
  latestClose.current = onClose;
  useLayoutEffect(() => {
    const press = (e: PointerEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) latestClose.current();
    };
    const key = (e: KeyboardEvent) => {
      // Escape in a field being typed in only puts the field back (the field does that).
      const typing =
        e.target instanceof Element && e.target.matches("[data-typing]") && box.current?.contains(e.target);
      if (e.key === "Escape" && !typing) {
        e.stopPropagation();
        e.preventDefault();
        latestClose.current();
      }
    };
    window.addEventListener("pointerdown", press, true);
    window.addEventListener("keydown", key, true);
    return () => {
      window.removeEventListener("pointerdown", press, true);
      window.removeEventListener("keydown", key, true);
    };
  }, []);

  const pickTakingHue = (c: Rgb) => {
    setHue(rgbToHsv(c).h);
    onPick(c);
  };
  const square = useSurface((fx, fy) => onPick(hsvToRgb({ h: hue, s: fx, v: 1 - fy })));
  const strip = useSurface((fx) => {
    const h = fx * 360;
    setHue(h);
    onPick(hsvToRgb({ h, s: hsv.s, v: hsv.v }));
  });
  const setChannel = (i: number, n: number) => {
    const next: Rgb = [color[0], color[1], color[2]];
    next[i] = Math.round(n);
    pickTakingHue(next);
  };
  const name = colorName(color, openFan);

  return (
    <div
      ref={box}
      className="color-picker"
      role="dialog"
      style={{ position: "fixed", left: pos.left, top: pos.top, width: POPOVER_WIDTH }}
    >
      <div className="color-head">
        <span className="color-preview" style={{ background: вHex(color) }} />
        <div className="color-code">
          <input
            aria-label={t("Код цвета")}
            value={typedCode ?? вHex(color)}
            onChange={(e) => {
              setTypedCode(e.target.value);
              const read = изHex(e.target.value);
              if (read) pickTakingHue(read);
            }}
            onBlur={() => setTypedCode(null)}
          />
          {name && <div className="color-name">{name}</div>}
        </div>
        <button type="button" aria-label={t("Закрыть")} onClick={onClose}>
          ×
        </button>
      </div>
      <div
        className="color-square"
        style={{
          width: 216,
          height: 130,
          position: "relative",
          background: `linear-gradient(to bottom, transparent, #000), linear-gradient(to right, #fff, transparent), hsl(${hue} 100% 50%)`,
        }}
        {...square}
      >
        <span
          className="color-dot"
          style={{ position: "absolute", left: `${hsv.s * 100}%`, top: `${(1 - hsv.v) * 100}%` }}
        />
      </div>
      <div
        className="color-hue"
        style={{
          width: 216,
          height: 14,
          position: "relative",
          background: `linear-gradient(to right, ${[0, 60, 120, 180, 240, 300, 360].map((h) => `hsl(${h} 100% 50%)`).join(", ")})`,
        }}
        {...strip}
      >
        <span className="color-dot" style={{ position: "absolute", left: `${(hue / 360) * 100}%`, top: "50%" }} />
      </div>
      <div className="color-fields">
        <NumberInput label="R" value={color[0]} max={255} onCommit={(n) => setChannel(0, n)} />
        <NumberInput label="G" value={color[1]} max={255} onCommit={(n) => setChannel(1, n)} />
        <NumberInput label="B" value={color[2]} max={255} onCommit={(n) => setChannel(2, n)} />
        <NumberInput
          label="H"
          value={hue}
          max={360}
          onCommit={(n) => {
            setHue(n);
            onPick(hsvToRgb({ h: n, s: hsv.s, v: hsv.v }));
          }}
        />
        <NumberInput
          label="S"
          value={hsv.s * 100}
          max={100}
          onCommit={(n) => onPick(hsvToRgb({ h: hue, s: n / 100, v: hsv.v }))}
        />
        <NumberInput
          label="B"
          value={hsv.v * 100}
          max={100}
          onCommit={(n) => onPick(hsvToRgb({ h: hue, s: hsv.s, v: n / 100 }))}
        />
      </div>
      {palette.length > 0 && (
        <div className="color-chips">
          {palette.map((c) => (
            <button
              type="button"
              key={вHex(c)}
              className="color-chip"
              style={{ background: вHex(c) }}
              title={вHex(c)}
              aria-label={вHex(c)}
              onClick={() => pickTakingHue(c)}
            />
          ))}
        </div>
      )}
      <FanBrowser
        openFan={openFan}
        onOpenFan={setOpenFan}
        search={search}
        onSearch={setSearch}
        onPick={pickTakingHue}
      />
    </div>
  );
}
