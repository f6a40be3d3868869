// The focus of a modal dialog: on opening the first control takes it (a
// field or choice before the head's close button), Tab and Shift+Tab go
// round the dialog's own controls, focus wandering out (a click elsewhere
// in the window) is brought back, and on closing it returns to the control
// that opened the dialog.
import { useEffect, type RefObject } from "react";

const FOCUSABLE =
  "button:not(:disabled), a[href], input:not(:disabled):not([type=hidden]), select:not(:disabled), " +
  "textarea:not(:disabled), [tabindex]:not([tabindex='-1']), [contenteditable='true']";

/** The controls of `box` that Tab stops at, in order: shown ones, one radio button per group. */
export function tabStops(box: ParentNode): HTMLElement[] {
  const all = Array.from(box.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (element) => element.closest("[hidden], [inert]") === null && element.checkVisibility?.() !== false,
  );
  // Tab reaches the ticked radio button of a group (the first when none is ticked).
  const groups = new Map<string, HTMLInputElement>();
  for (const element of all) {
    if (!(element instanceof HTMLInputElement) || element.type !== "radio" || !element.name) continue;
    const had = groups.get(element.name);
    if (!had || (!had.checked && element.checked)) groups.set(element.name, element);
  }
  return all.filter(
    (element) =>
      !(element instanceof HTMLInputElement) ||
      element.type !== "radio" ||
      !element.name ||
      groups.get(element.name) === element,
  );
}

/** The control that takes the focus when the dialog opens: the first one past its head, else the first. */
export function firstControl(box: ParentNode): HTMLElement | null {
  const stops = tabStops(box);
  return stops.find((element) => element.closest(".settings-head, .batch-head") === null) ?? stops[0] ?? null;
}

/**
 * The dialogs open now, the last opened last: only the last one shown keeps
 * the focus, so a question over a dialog does not fight it for the focus.
 */
const open: HTMLElement[] = [];
const shown = (element: HTMLElement) => element.isConnected && element.checkVisibility?.() !== false;
const keeper = () => [...open].reverse().find(shown) ?? null;

/** Keeps the focus inside `box` (the dialog) while it is mounted; see above. */
export function useDialogFocus(box: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const dialog = box.current;
    if (!dialog) return;
    open.push(dialog);
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (!dialog.contains(document.activeElement)) (firstControl(dialog) ?? dialog).focus({ preventScroll: true });

    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Tab" || event.defaultPrevented || event.ctrlKey || event.metaKey || event.altKey) return;
      const stops = tabStops(dialog);
      if (stops.length === 0) return event.preventDefault();
      const at = stops.indexOf(document.activeElement as HTMLElement);
      const active = document.activeElement;
      // A radio button of a group stands for the group's stop.
      const radio = active instanceof HTMLInputElement && active.type === "radio" ? active.name : null;
      const index = at >= 0 || !radio ? at : stops.findIndex((e) => e instanceof HTMLInputElement && e.name === radio);
      const last = stops.length - 1;
      if (event.shiftKey ? index <= 0 : index === last || index < 0) {
        event.preventDefault();
        stops[event.shiftKey ? last : 0].focus();
      }
    };
    const onFocusIn = (event: FocusEvent) => {
      const target = event.target;
      if (keeper() !== dialog || !(target instanceof Node) || dialog.contains(target)) return;
      (firstControl(dialog) ?? dialog).focus({ preventScroll: true });
    };
    dialog.addEventListener("keydown", onKey);
    document.addEventListener("focusin", onFocusIn);
    return () => {
      open.splice(open.indexOf(dialog), 1);
      dialog.removeEventListener("keydown", onKey);
      document.removeEventListener("focusin", onFocusIn);
      // Back to the opener, unless the focus has gone on elsewhere (another dialog took it).
      const now = document.activeElement;
      const lost = !now || now === document.body || dialog.contains(now);
      if (lost && opener?.isConnected && opener !== document.body) opener.focus({ preventScroll: true });
    };
  }, [box]);
}
