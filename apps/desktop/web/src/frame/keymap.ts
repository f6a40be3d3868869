// The tab's keyboard: one key-down event and what the tab shows now give
// the one action to take, by the first rule that applies. Letter keys match
// by physical key as well as by typed letter, so Ctrl+Z is Ctrl+Z on a
// Russian layout too. The tab carries out the answer (see useKeyMap.ts).
import { keyIs, keyMatches, modifierHeld } from "../settings";
import type { Selected } from "../workspace/selection";
import type { Mode } from "../workspace/state";

export type KeyInput = {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
};

/** Where the key was pressed. */
export type KeyPlace = {
  /** A text field, text area, selection list or editable element has the focus. */
  inField: boolean;
  /** The focus is inside an element marked data-shortcuts="document" (the numbering, crop and watermark dialogs). */
  documentShortcuts: boolean;
};

/** What the tab shows, as far as the keys care. */
export type KeyView = {
  mode: Mode;
  /** The empty screen is shown. */
  empty: boolean;
  searchOpen: boolean;
  /** A non-empty text selection exists on the page. */
  textSelected: boolean;
  hasCopiedMark: boolean;
  /** What kind of thing is selected: a mark, a stamp or a page object. */
  selected: Selected["kind"] | null;
  /** Pages selected in Pages mode. */
  selectedPages: number;
  contextMenuOpen: boolean;
  snapshotOn: boolean;
  propertiesOpen: boolean;
  keysOpen: boolean;
  textDraftOpen: boolean;
  signaturePopoverOpen: boolean;
  toolOn: boolean;
};

/** Delete removes the selected mark or stamp, the selected page object (edit mode), or the selected pages. */
export type Removal = "mark" | "object" | "pages";
export type Closing =
  "menu" | "snapshot" | "properties" | "keys" | "textDraft" | "signaturePopover" | "tool" | "reader";

export type KeyAction =
  | { type: "toggleKeys" }
  | { type: "openSearch" }
  | { type: "searchStep"; direction: 1 | -1 }
  | { type: "copyMark" }
  | { type: "pasteMark" }
  | { type: "undo" }
  | { type: "redo" }
  | { type: "save" }
  | { type: "print" }
  | { type: "selectPageText" }
  | { type: "selectAllPages" }
  | { type: "remove"; what: Removal }
  | { type: "escape"; what: Closing }
  | { type: "page"; to: "next" | "previous" | "first" | "last" }
  | { type: "zoom"; direction: 1 | -1 }
  | { type: "fitPage" }
  | { type: "rotateCurrent"; degrees: 90 | -90 }
  | { type: "rotateSelection"; degrees: 90 | -90 };

/** The action and whether the key's default action is cancelled. */
export type KeyDecision = { action: KeyAction; prevent: boolean };

const act = (action: KeyAction, prevent = true): KeyDecision => ({ action, prevent });

function removal(view: KeyView): Removal | null {
  if (view.selected === "object") return view.mode === "edit" ? "object" : null;
  if (view.selected) return "mark";
  // Pages go only as a shown selection of Pages mode; the current page of
  // the reading modes is never removed by a key.
  if (view.mode === "composer" && view.selectedPages > 0) return "pages";
  return null;
}

function closing(view: KeyView): Closing {
  if (view.contextMenuOpen) return "menu";
  if (view.snapshotOn) return "snapshot";
  if (view.propertiesOpen) return "properties";
  if (view.keysOpen) return "keys";
  if (view.textDraftOpen) return "textDraft";
  if (view.signaturePopoverOpen) return "signaturePopover";
  if (view.toolOn) return "tool";
  return "reader";
}

const PAGE_KEYS: Record<string, "next" | "previous" | "first" | "last"> = {
  ArrowRight: "next",
  ArrowDown: "next",
  PageDown: "next",
  ArrowLeft: "previous",
  ArrowUp: "previous",
  PageUp: "previous",
  Home: "first",
  End: "last",
};

const isBracket = (event: KeyInput, side: "left" | "right") =>
  side === "left" ? keyMatches(event, "BracketLeft", "[") : keyMatches(event, "BracketRight", "]");

/** The action for a key-down, or null when the tab leaves the key alone. */
export function decideKey(event: KeyInput, place: KeyPlace, view: KeyView): KeyDecision | null {
  const mod = modifierHeld(event);
  // 1, 2: the keys dialog and search work from anywhere, fields included.
  if (event.key === "F1") return act({ type: "toggleKeys" });
  if (event.key === "F3" || (mod && keyIs(event, "g"))) {
    if (!view.searchOpen) return act({ type: "openSearch" });
    return act({ type: "searchStep", direction: event.shiftKey ? -1 : 1 });
  }
  // 3: typing belongs to the field, except undo inside the page-setting dialogs.
  const undoKey = mod && keyIs(event, "z");
  if (place.inField && !(undoKey && place.documentShortcuts)) return null;

  if (!place.inField) {
    // 4, 5: copying and pasting marks; text copies the usual way.
    if (mod && keyIs(event, "c")) {
      if (view.textSelected || (view.selected !== "markup" && view.selected !== "stamp")) return null;
      return act({ type: "copyMark" });
    }
    if (mod && keyIs(event, "v")) return view.hasCopiedMark ? act({ type: "pasteMark" }) : null;
  }
  // 6
  if (undoKey) return act({ type: event.shiftKey ? "redo" : "undo" });
  // 7, 8
  if (mod && keyIs(event, "s")) return act({ type: "save" });
  if (mod && keyIs(event, "p")) return act({ type: "print" });
  if (mod && keyIs(event, "f")) return act({ type: "openSearch" });
  if (mod && keyIs(event, "a")) return act({ type: view.mode === "reader" ? "selectPageText" : "selectAllPages" });
  // 9
  if (event.key === "Delete" || event.key === "Backspace") {
    const what = removal(view);
    return what ? act({ type: "remove", what }) : null;
  }
  // 10
  if (event.key === "Escape") return act({ type: "escape", what: closing(view) }, false);
  // 11, 12
  const rotation = isBracket(event, "left") ? -90 : isBracket(event, "right") ? 90 : 0;
  if (view.mode === "composer" || view.empty) {
    if (rotation !== 0) return act({ type: "rotateSelection", degrees: rotation }, false);
    return null;
  }
  if (rotation !== 0) return act({ type: "rotateCurrent", degrees: rotation }, false);
  const to = Object.hasOwn(PAGE_KEYS, event.key) ? PAGE_KEYS[event.key] : undefined;
  if (to) return act({ type: "page", to });
  if (event.key === "+" || event.key === "=") return act({ type: "zoom", direction: 1 });
  if (event.key === "-") return act({ type: "zoom", direction: -1 });
  if (event.key === "0") return act({ type: "fitPage" });
  return null;
}

/** Where a key-down happened: in a field, and inside the page-setting dialogs. */
export function keyPlace(target: EventTarget | null): KeyPlace {
  const element = target instanceof Element ? target : null;
  if (!element) return { inField: false, documentShortcuts: false };
  const tag = element.tagName;
  const inField =
    tag === "INPUT" ||
    tag === "TEXTAREA" ||
    tag === "SELECT" ||
    (element instanceof HTMLElement && element.isContentEditable) ||
    element.closest("[contenteditable=''],[contenteditable='true']") !== null;
  return { inField, documentShortcuts: element.closest('[data-shortcuts="document"]') !== null };
}
