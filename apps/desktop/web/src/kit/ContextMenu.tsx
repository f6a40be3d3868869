// The page view's context menu: placed inside the window, driven by the
// arrow keys, closed by any press outside, a wheel turn, a resize or Escape.
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { nextFocus, placeMenu } from "./menuPlacement";

export interface ContextMenuEntry {
  label: string;
  /** The shortcut shown beside the label. */
  keys?: string;
  disabled?: boolean;
  onPick: () => void;
}

export type ContextMenuItem = ContextMenuEntry | "sep";

export interface ContextMenuProps {
  /** Window coordinates of the press. */
  x: number;
  y: number;
  items: readonly ContextMenuItem[];
  onClose: () => void;
}

function enabledButtons(menu: HTMLElement | null): HTMLButtonElement[] {
  return menu ? Array.from(menu.querySelectorAll<HTMLButtonElement>("button[role=menuitem]:not(:disabled)")) : [];
}

export function ContextMenu({ x, y, items, onClose }: ContextMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  // Null until measured: the menu is first laid out, unseen, at the window's
  // top left, where nothing squeezes it; at the press near the right edge it
  // would shrink to the room left there and wrap its labels.
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useLayoutEffect(() => {
    const menu = menuRef.current;
    if (!menu) return;
    menu.style.left = "0px";
    menu.style.top = "0px";
    const size = { width: menu.offsetWidth, height: menu.offsetHeight };
    const placed = placeMenu({ x, y }, size, { width: window.innerWidth, height: window.innerHeight });
    // Written here as well: React leaves an unchanged place alone, and the place was just moved.
    menu.style.left = `${placed.left}px`;
    menu.style.top = `${placed.top}px`;
    setPlace((was) => (was && was.left === placed.left && was.top === placed.top ? was : placed));
  }, [x, y, items]);

  // The focus moves in once the menu is shown: the browser refuses it to an
  // element still hidden for measuring. It goes back where it was when the
  // menu closes, unless something else took it meanwhile (a dialog an item opened).
  const shown = place !== null;
  useEffect(() => {
    if (shown) enabledButtons(menuRef.current)[0]?.focus();
  }, [shown]);
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const menu = menuRef.current;
    return () => {
      const now = document.activeElement;
      const lost = !now || now === document.body || (menu?.contains(now) ?? false);
      if (lost && before?.isConnected) before.focus({ preventScroll: true });
    };
  }, []);

  useEffect(() => {
    const close = () => closeRef.current();
    const onPress = (event: PointerEvent) => {
      if (!menuRef.current?.contains(event.target as Node)) close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    window.addEventListener("pointerdown", onPress, true);
    window.addEventListener("wheel", close, { capture: true, passive: true });
    window.addEventListener("resize", close);
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("pointerdown", onPress, true);
      window.removeEventListener("wheel", close, true);
      window.removeEventListener("resize", close);
      window.removeEventListener("keydown", onKey, true);
    };
  }, []);

  const onKeyDown = (event: ReactKeyboardEvent) => {
    const buttons = enabledButtons(menuRef.current);
    const target = nextFocus(event.key, buttons.indexOf(document.activeElement as HTMLButtonElement), buttons.length);
    if (target === null) return;
    event.preventDefault();
    buttons[target].focus();
  };

  return (
    <div
      ref={menuRef}
      className="context-menu"
      role="menu"
      style={place ? { left: place.left, top: place.top } : { left: 0, top: 0, visibility: "hidden" }}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => event.preventDefault()}
    >
      {items.map((item, index) =>
        item === "sep" ? (
          <div key={`sep-${index}`} className="context-sep" role="separator" />
        ) : (
          <button
            key={`${index}-${item.label}`}
            type="button"
            role="menuitem"
            disabled={item.disabled}
            onClick={() => {
              onClose();
              item.onPick();
            }}
          >
            <span className="context-label">{item.label}</span>
            {item.keys && <span className="context-keys">{item.keys}</span>}
          </button>
        ),
      )}
    </div>
  );
}
