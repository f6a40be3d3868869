// The small form for typing a text, a note or a callout at a point of a page.
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import type { Rgb } from "../engine/editPlan";
import { useT } from "../i18n";

export const TEXT_SIZES = [10, 14, 18, 24, 36];

export type TextPopupProps = {
  left: number;
  top: number;
  color: Rgb;
  /** The text tool: ask for a size and show the text in the tool colour. */
  askSize: boolean;
  initialText?: string;
  initialSize?: number;
  onSubmit: (text: string, size: number) => void;
  onCancel: () => void;
};

export function TextPopup({ left, top, color, askSize, initialText, initialSize, onSubmit, onCancel }: TextPopupProps) {
  const t = useT();
  const [text, setText] = useState(initialText ?? "");
  const [size, setSize] = useState(initialSize ?? 14);
  const area = useRef<HTMLTextAreaElement>(null);
  const form = useRef<HTMLFormElement>(null);
  // Near the page's right edge the popup moves left so that its buttons stay on the page.
  const [shift, setShift] = useState(0);
  useLayoutEffect(() => {
    const page = form.current?.parentElement;
    if (!form.current || !page) return;
    const over = left + form.current.offsetWidth - page.clientWidth;
    setShift(over > 0 ? Math.min(over, left) : 0);
  }, [left]);
  useEffect(() => area.current?.focus(), []);
  const blank = text.trim() === "";

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      onCancel();
    }
  };
  const stop = (event: { stopPropagation(): void }) => event.stopPropagation();

  return (
    <form
      ref={form}
      className="text-overlay"
      style={{ left: `${left - shift}px`, top: `${top}px` }}
      onKeyDown={onKeyDown}
      onPointerDown={stop}
      onMouseDown={stop}
      onClick={stop}
      onSubmit={(event) => {
        event.preventDefault();
        if (!blank) onSubmit(text, size);
      }}
    >
      <textarea
        ref={area}
        rows={2}
        value={text}
        placeholder={t("Текст…")}
        style={{ color: askSize ? `rgb(${color.join(",")})` : "#111" }}
        onChange={(event) => setText(event.target.value)}
      />
      <div className="text-overlay-row">
        {askSize && (
          <select
            aria-label={t("Кегль")}
            title={t("Кегль")}
            value={size}
            onChange={(event) => setSize(Number(event.target.value))}
          >
            {TEXT_SIZES.map((value) => (
              <option key={value} value={value}>
                {value} {t("пт")}
              </option>
            ))}
          </select>
        )}
        <button type="button" className="btn" onClick={onCancel}>
          {t("Отмена")}
        </button>
        <button type="submit" className="btn primary" disabled={blank}>
          {initialText ? t("Переписать") : t("Добавить")}
        </button>
      </div>
    </form>
  );
}
