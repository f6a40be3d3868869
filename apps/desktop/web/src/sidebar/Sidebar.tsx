// The side column's frame: a head button whose menu chooses what the column
// shows and how the page view lays pages out, and the chosen list below.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { useT } from "../i18n";
import { nextFocus } from "../kit/menuPlacement";
import type { PageLayout } from "../view/layout";

export type SidebarMode = "thumbs" | "outline" | "notes" | "contact";

export const SIDEBAR_MODES: ReadonlyArray<{ mode: SidebarMode; label: string }> = [
  { mode: "thumbs", label: "Миниатюры" },
  { mode: "outline", label: "Оглавление" },
  { mode: "notes", label: "Выделенное и заметки" },
  { mode: "contact", label: "Контрольный лист" },
];

export const PAGE_LAYOUTS: ReadonlyArray<{ layout: PageLayout; label: string }> = [
  { layout: "continuous", label: "Непрерывная прокрутка" },
  { layout: "single", label: "Одна страница" },
  { layout: "two", label: "Две страницы" },
];

export type SidebarProps = {
  mode: string;
  onMode: (mode: SidebarMode) => void;
  onHide: () => void;
  layout: PageLayout;
  onLayout: (layout: PageLayout) => void;
  /** The outline's entries, null while the document has not answered them. */
  counts: { outline: number | null; notes: number };
  children?: ReactNode;
};

export function Sidebar({ mode, onMode, onHide, layout, onLayout, counts, children }: SidebarProps) {
  const t = useT();
  const [open, setOpen] = useState(false);
  const head = useRef<HTMLDivElement>(null);
  const control = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const shown = SIDEBAR_MODES.find((entry) => entry.mode === mode) ?? SIDEBAR_MODES[0];

  // A press outside the head closes the menu.
  useEffect(() => {
    if (!open) return;
    const onPress = (event: PointerEvent) => {
      if (!head.current?.contains(event.target as Node)) setOpen(false);
    };
    window.addEventListener("pointerdown", onPress);
    return () => window.removeEventListener("pointerdown", onPress);
  }, [open]);

  // Opened, the checked mode takes the focus, as in the other menus; the arrows, Home and End move it.
  useEffect(() => {
    const list = menu.current;
    if (!open || !list) return;
    (list.querySelector<HTMLButtonElement>('[aria-checked="true"]') ?? list.querySelector("button"))?.focus();
  }, [open]);
  const items = () => Array.from(menu.current?.querySelectorAll<HTMLButtonElement>("button") ?? []);
  const onMenuKey = (event: KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      setOpen(false);
      control.current?.focus();
      return;
    }
    const buttons = items();
    const target = nextFocus(event.key, buttons.indexOf(document.activeElement as HTMLButtonElement), buttons.length);
    if (target === null) return;
    event.preventDefault();
    buttons[target].focus();
  };

  const choose = (action: () => void) => () => {
    setOpen(false);
    // Back to the control: the item that had the focus is gone.
    control.current?.focus();
    action();
  };
  // An outline not yet answered is not called empty.
  const empty = (entry: SidebarMode) =>
    (entry === "outline" && counts.outline === 0) || (entry === "notes" && counts.notes === 0);

  return (
    <div className="sidebar">
      <div ref={head} className="sidebar-head">
        <button
          ref={control}
          type="button"
          className="sidebar-head-button"
          title={t("Что показывать в колонке")}
          aria-haspopup="menu"
          aria-expanded={open}
          onClick={() => setOpen((was) => !was)}
        >
          <span className="sidebar-head-label">{t(shown.label)}</span>
          <span className="sidebar-head-arrow" aria-hidden="true">
            ▾
          </span>
        </button>
        {open && (
          <div
            ref={menu}
            className="sidebar-menu"
            role="menu"
            aria-label={t("Что показывать в колонке")}
            onKeyDown={onMenuKey}
            onBlur={(event) => {
              // Tabbing out of the menu closes it.
              const to = event.relatedTarget as Node | null;
              if (to && !head.current?.contains(to)) setOpen(false);
            }}
          >
            <button type="button" role="menuitem" onClick={choose(onHide)}>
              {t("Скрыть боковое меню")}
            </button>
            <hr />
            {SIDEBAR_MODES.map((entry) => (
              <button
                key={entry.mode}
                type="button"
                role="menuitemradio"
                aria-checked={entry.mode === shown.mode}
                onClick={choose(() => onMode(entry.mode))}
              >
                <span className="tick">{entry.mode === shown.mode ? "✓" : ""}</span>
                {t(entry.label)}
                {empty(entry.mode) && <span className="tag">{t("пусто")}</span>}
              </button>
            ))}
            <hr />
            {PAGE_LAYOUTS.map((entry) => (
              <button
                key={entry.layout}
                type="button"
                role="menuitemradio"
                aria-checked={entry.layout === layout}
                onClick={choose(() => onLayout(entry.layout))}
              >
                <span className="tick">{entry.layout === layout ? "✓" : ""}</span>
                {t(entry.label)}
              </button>
            ))}
          </div>
        )}
      </div>
      <div className="sidebar-body">{children}</div>
    </div>
  );
}
