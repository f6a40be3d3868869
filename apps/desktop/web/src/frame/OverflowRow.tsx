// A row of buttons that keeps every one of them reachable: those that do not
// fit go, in their order, into the menu of an "Ещё ▾" control at the row's
// end, as the same buttons. The row measures its items with all of them in
// it (before the frame is painted) whenever its size, its items or the
// language change.
import {
  useContext,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
  type ReactNode,
} from "react";
import { flushSync } from "react-dom";
import { LangContext, useT } from "../i18n";
import { nextFocus } from "../kit/menuPlacement";
import { fitRow, sepBetweenTools, type RowItemKind } from "./overflowFit";

export type RowItem = {
  key: string;
  /** "tool" by default; a "hint" shrinks into what is left and is never put in the menu. */
  kind?: RowItemKind;
  /** Stays in the row while it fits at all, ahead of the others (the main action). */
  keep?: boolean;
  node: ReactNode;
};

export type OverflowRowProps = {
  className: string;
  items: readonly RowItem[];
  /** Rendered after the items, taking no room (a hidden file chooser). */
  children?: ReactNode;
};

const MARGIN = 8;

const enabledItems = (list: HTMLElement | null) =>
  Array.from(list?.querySelectorAll<HTMLButtonElement>("button:not(:disabled)") ?? []);

/** Which items stand in the row, keyed by what they were measured for. */
type Fit = { key: string; shown: readonly boolean[] };

export function OverflowRow({ className, items, children }: OverflowRowProps) {
  const t = useT();
  const lang = useContext(LangContext);
  const row = useRef<HTMLDivElement>(null);
  const more = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const [fit, setFit] = useState<Fit | null>(null);
  const [size, setSize] = useState("");
  const [open, setOpen] = useState(false);
  const kinds = items.map((item) => item.kind ?? "tool");
  const key = `${lang}|${size}|${items.map((item) => item.key).join(",")}`;
  const measuring = fit === null || fit.key !== key;
  const inRow = measuring ? items.map(() => true) : fit.shown;

  // Measured with every item in the row and the control beside them; a row
  // not laid out (its tab hidden) has no room to measure and waits to be shown.
  useLayoutEffect(() => {
    if (!measuring || !row.current || row.current.clientWidth === 0) return;
    const slots = Array.from(row.current.querySelectorAll<HTMLElement>(":scope > .row-slot"));
    const style = getComputedStyle(row.current);
    const found = fitRow({
      kinds,
      keep: items.map((item) => item.keep ?? false),
      widths: slots.map((slot) => slot.getBoundingClientRect().width),
      room: row.current.clientWidth,
      gap: parseFloat(style.columnGap) || 0,
      more: more.current?.getBoundingClientRect().width ?? 0,
    });
    setFit({ key, shown: found });
  }, [measuring, key, kinds, items]);

  // A new width or a new font size, or the row shown again after its tab was
  // hidden: measured again before that frame is painted, so the row never
  // shows a fit made for another size. Hidden, it keeps the fit it had.
  const hiddenSince = useRef(false);
  useEffect(() => {
    const element = row.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    let shown = 0;
    const observer = new ResizeObserver(([entry]) => {
      const box = entry.contentRect;
      if (box.width === 0 && box.height === 0) {
        hiddenSince.current = true;
        return;
      }
      if (hiddenSince.current) shown += 1;
      hiddenSince.current = false;
      const next = `${Math.round(box.width)}x${Math.round(box.height)}#${shown}`;
      flushSync(() => setSize(next));
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const hidden = items.filter((_, i) => !inRow[i] && kinds[i] === "tool");
  const hasMenu = measuring || hidden.length > 0;
  useEffect(() => {
    if (!hasMenu) setOpen(false);
  }, [hasMenu]);

  // The open menu stands under its control, inside the window.
  useLayoutEffect(() => {
    const list = menu.current;
    const control = more.current;
    if (!open || !list || !control) return;
    const at = control.getBoundingClientRect();
    const left = Math.max(MARGIN, Math.min(at.right - list.offsetWidth, window.innerWidth - list.offsetWidth - MARGIN));
    list.style.left = `${left}px`;
    list.style.top = `${at.bottom + 2}px`;
    list.style.maxHeight = `${Math.max(0, window.innerHeight - at.bottom - 2 - MARGIN)}px`;
  }, [open, key]);

  // Closed by a press elsewhere, a resize or Escape; a pick closes it after running.
  useEffect(() => {
    if (!open) return;
    const close = () => setOpen(false);
    const onPress = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!menu.current?.contains(target) && !more.current?.contains(target)) close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      close();
      more.current?.focus();
    };
    window.addEventListener("pointerdown", onPress, true);
    window.addEventListener("resize", close);
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("pointerdown", onPress, true);
      window.removeEventListener("resize", close);
      window.removeEventListener("keydown", onKey, true);
    };
  }, [open]);

  // The same buttons act as menu items there: named so by their role, the
  // toggles as checkable items, the slots around them left out.
  useLayoutEffect(() => {
    const list = menu.current;
    if (!list) return;
    for (const slot of list.querySelectorAll(":scope > .row-slot")) slot.setAttribute("role", "none");
    for (const button of list.querySelectorAll("button")) {
      const pressed = button.getAttribute("aria-pressed");
      button.setAttribute("role", pressed === null ? "menuitem" : "menuitemcheckbox");
      if (pressed !== null) button.setAttribute("aria-checked", pressed);
    }
  });

  // Opened, its first item takes the focus (once shown: a hidden one refuses it).
  useEffect(() => {
    if (open) enabledItems(menu.current)[0]?.focus();
  }, [open]);

  const onMenuKey = (event: ReactKeyboardEvent) => {
    const buttons = enabledItems(menu.current);
    const target = nextFocus(event.key, buttons.indexOf(document.activeElement as HTMLButtonElement), buttons.length);
    if (target === null) return;
    event.preventDefault();
    buttons[target].focus();
  };

  // The menu lists the tools left out, with the separators that stand between them.
  const menuTools = kinds.map((kind, i) => kind === "tool" && !inRow[i]);
  return (
    <div className={className} ref={row}>
      {items.map((item, i) =>
        inRow[i] ? (
          <span key={item.key} className={`row-slot ${kinds[i]}`}>
            {item.node}
          </span>
        ) : null,
      )}
      {hasMenu && (
        <span className={measuring ? "row-more measuring" : "row-more"}>
          <button
            ref={more}
            type="button"
            className={open ? "more active" : "more"}
            aria-haspopup="menu"
            aria-expanded={open}
            title={t("Ещё инструменты")}
            onClick={() => setOpen((was) => !was)}
          >
            {t("Ещё")} ▾
          </button>
          <div
            ref={menu}
            className="more-menu"
            role="menu"
            aria-label={t("Ещё инструменты")}
            hidden={!open}
            onKeyDown={onMenuKey}
            onClick={(event) => {
              if (!(event.target as Element).closest("button")) return;
              setOpen(false);
              // Back to the row; a dialog the item opened takes it from there.
              more.current?.focus();
            }}
            onBlur={(event) => {
              // Tabbing out of the menu closes it.
              const to = event.relatedTarget as Node | null;
              if (to && !menu.current?.contains(to) && !more.current?.contains(to)) setOpen(false);
            }}
          >
            {items.map((item, i) =>
              menuTools[i] ? (
                <span key={item.key} className="row-slot tool">
                  {item.node}
                </span>
              ) : kinds[i] === "sep" && !inRow[i] && sepBetweenTools(menuTools, i) ? (
                <hr key={item.key} />
              ) : null,
            )}
          </div>
        </span>
      )}
      {children}
    </div>
  );
}
