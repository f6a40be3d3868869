// The small form for typing a text, a note or a callout at a point of a page.
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import type { Rgb } from "../engine/editPlan";
import { useT } from "../i18n";

export const TEXT_SIZES = [10, 14, 18, 24, 36];
/** The popup's least distance from the edges of what the view shows of the page. */
const POPUP_MARGIN = 4;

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
  // Near the page's right edge the popup moves left so that its buttons stay
  // on the page; near the bottom of what the view shows of the page it moves
  // up, so that it is not cut by the view's edge or the status bar below.
  const [shift, setShift] = useState({ x: 0, y: 0 });
  useLayoutEffect(() => {
    const popup = form.current;
    const page = popup?.parentElement;
    if (!popup || !page) return;
    const overRight = left + popup.offsetWidth - page.clientWidth;
    const x = overRight > 0 ? Math.min(overRight, left) : 0;
    const pageBox = page.getBoundingClientRect();
    const view = page.closest(".page-scroll")?.getBoundingClientRect();
    const shownBottom = Math.min(pageBox.bottom, view ? view.bottom : pageBox.bottom) - POPUP_MARGIN;
    const shownTop = Math.max(pageBox.top, view ? view.top : pageBox.top) + POPUP_MARGIN;
    const bottom = pageBox.top + top + popup.offsetHeight;
    const overBottom = bottom - shownBottom;
    const y = overBottom > 0 ? Math.max(0, Math.min(overBottom, pageBox.top + top - shownTop)) : 0;
    setShift((was) => (was.x === x && was.y === y ? was : { x, y }));
  }, [left, top]);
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
      style={{ left: `${left - shift.x}px`, top: `${top - shift.y}px` }}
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
