// Whether the window is being used by keys or by the pointer, kept on the
// root element as data-input ("keys" or "pointer"): the page view takes the
// focus by program (a document opened, a panel closed, a tab pressed), and
// WebKit then frames it as if the keys had moved it there. The view's frame
// shows only while the keys are in use. A key held with Ctrl, Alt or Meta is
// a command, not a move of the focus, and leaves the state as it is.
const MODIFIERS = new Set(["Control", "Alt", "Meta", "Shift", "AltGraph", "CapsLock"]);

/** Starts keeping the state on `root` (the pointer until a key is pressed); answers the call that stops it. */
export function trackInputModality(root: HTMLElement = document.documentElement): () => void {
  root.dataset.input = "pointer";
  const onKey = (event: KeyboardEvent) => {
    if (event.ctrlKey || event.altKey || event.metaKey || MODIFIERS.has(event.key)) return;
    root.dataset.input = "keys";
  };
  const onPointer = () => {
    root.dataset.input = "pointer";
  };
  const target = root.ownerDocument.defaultView ?? window;
  target.addEventListener("keydown", onKey, true);
  target.addEventListener("pointerdown", onPointer, true);
  return () => {
    target.removeEventListener("keydown", onKey, true);
    target.removeEventListener("pointerdown", onPointer, true);
  };
}
