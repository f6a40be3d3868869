// Where the keyboard focus goes when what held it goes away: a search panel
// closed by Escape, the page grid left for reading, a note's popup or a
// text panel closed by its own button, the empty screen's button once a
// file opened. The focus would fall to the page's body, where Tab starts
// again at the top of the window; it returns to the control that opened the
// thing when there is one (the search button for the search panel), else to
// the page view. A button pressed with the pointer, which WebKit leaves
// without the focus, takes it (or, when the press disabled it, as
// "Применить текст" does, the page view). When the window comes back from a
// system dialog (the open dialog) with the focus on the body, the control
// that had it takes it again.
import { useEffect, type RefObject } from "react";

/** What the focus returns to when the element that had it was inside one of these: the control that opens it. */
const OPENERS: ReadonlyArray<[inside: string, opener: string]> = [[".search-wrap", '[data-command="searchPanel"]']];

/** The page view of the reading modes, else the page grid. */
const VIEWS = [".page-scroll", ".page-grid"];

const usable = (element: HTMLElement | null): element is HTMLElement =>
  !!element &&
  element.isConnected &&
  !(element as HTMLButtonElement).disabled &&
  element.closest("[hidden], [inert]") === null &&
  element.checkVisibility?.() !== false;

/** Controls a pointer press works without giving them the focus (in WebKit). */
const PRESSABLE =
  "button, a[href], summary, [role=button], [role=tab], [role=menuitem], input[type=checkbox], input[type=radio]";

/** Overlays that keep the focus themselves. */
const DIALOGS = ".settings-overlay, .overlay, .drop-choice-overlay";

const focusFell = () => document.activeElement === null || document.activeElement === document.body;

/** A control disabled under the focus, which WebKit lets go of only at a later update, and then to the body. */
const heldByDisabled = () => (document.activeElement as HTMLButtonElement | null)?.disabled === true;

/** Keeps the focus of the active tab `root` off the body; see above. */
export function useFocusReturn(active: boolean, root: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const column = root.current;
    if (!active || !column) return;
    // A tab shown with the focus already inside (put there by the switch) starts from that element.
    const held = document.activeElement;
    let last: HTMLElement | null = held instanceof HTMLElement && column.contains(held) ? held : null;
    // `last` is a control pressed with the pointer, which WebKit leaves without the focus.
    let pressed = false;
    // A tab shown with the focus on the body (new files opened from another tab's open dialog)
    // gives it to its view once the view is there.
    let toView = focusFell();
    let lastOpener: string | null = null;
    let frame = 0;

    const target = (): HTMLElement | null => {
      const opener = lastOpener ? column.querySelector<HTMLElement>(lastOpener) : null;
      if (usable(opener)) return opener;
      for (const selector of VIEWS) {
        const view = column.querySelector<HTMLElement>(selector);
        if (usable(view)) return view;
      }
      return null;
    };
    const check = () => {
      frame = 0;
      // A dialog keeps its own focus; a window without the focus gets it back by itself.
      const fell = focusFell() || heldByDisabled();
      if (!fell || !document.hasFocus() || document.querySelector(DIALOGS)) return;
      if (toView) {
        const view = target();
        if (view) {
          toView = false;
          view.focus({ preventScroll: true });
        }
        return;
      }
      if (!last) return;
      // A pressed button that is still there takes the focus WebKit did not give it on the press.
      if (usable(last)) {
        if (pressed) last.focus({ preventScroll: true });
        return;
      }
      const next = target();
      last = null;
      next?.focus({ preventScroll: true });
    };
    const later = () => {
      if (frame === 0) frame = requestAnimationFrame(check);
    };
    const onFocusIn = (event: FocusEvent) => {
      if (!(event.target instanceof HTMLElement)) return;
      toView = false;
      last = event.target;
      pressed = false;
      lastOpener = OPENERS.find(([inside]) => last?.closest(inside))?.[1] ?? null;
    };
    // A press on something that takes no focus puts the focus on the body on purpose.
    const onPointerDown = (event: PointerEvent) => {
      toView = false;
      const at = event.target instanceof Element ? event.target : null;
      const control = at?.closest<HTMLElement>(PRESSABLE);
      if (control) {
        last = control;
        pressed = true;
      } else if (!at?.closest("input, select, textarea, [tabindex], [contenteditable='true']")) last = null;
    };
    const onFocusOut = (event: FocusEvent) => {
      if (event.relatedTarget === null) later();
    };
    const onWindowFocus = () => {
      if (focusFell() && usable(last)) last.focus({ preventScroll: true });
    };
    const watcher = new MutationObserver(later);
    later();
    watcher.observe(column, {
      childList: true,
      subtree: true,
      attributes: true,
      attributeFilter: ["disabled", "hidden"],
    });
    column.addEventListener("focusin", onFocusIn);
    column.addEventListener("pointerdown", onPointerDown, true);
    // A press that changes nothing on the page still leaves the focus to place.
    column.addEventListener("click", later, true);
    // The focus let go of with nothing to take it (a control removed, or disabled and then let go of by WebKit).
    column.addEventListener("focusout", onFocusOut);
    window.addEventListener("focus", onWindowFocus);
    return () => {
      watcher.disconnect();
      cancelAnimationFrame(frame);
      column.removeEventListener("focusin", onFocusIn);
      column.removeEventListener("pointerdown", onPointerDown, true);
      column.removeEventListener("click", later, true);
      column.removeEventListener("focusout", onFocusOut);
      window.removeEventListener("focus", onWindowFocus);
    };
  }, [active, root]);
}
