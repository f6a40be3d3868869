// The tab's keyboard: one key-down event and what the tab shows now give
// the one command to run, by the first rule that applies. Letter keys match
// by physical key as well as by typed letter, so Ctrl+Z is Ctrl+Z on a
// Russian layout too. The command table says whether the command can run
// now and what it does (see useKeyMap.ts).
import { keyIs, keyMatches, modifierHeld } from "../settings";
import type { Selected } from "../workspace/selection";
import type { CommandId } from "./commands";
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
  /** A text-entry field, text area, selection list or editable element has the focus. */
  inField: boolean;
  /** The focus is inside an element marked data-shortcuts="document" (the numbering, crop and watermark dialogs). */
  documentShortcuts: boolean;
  /**
   * A control that keeps some plain keys for itself: a button, check box or
   * link keeps Space and Enter ("press"); a radio button, slider, menu, tab
   * strip or list keeps the arrows, Home, End, the page keys, Space and
   * Enter as well ("choice"). Commands with a modifier still reach the tab.
   */
  control?: "press" | "choice" | null;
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
};

/**
 * A scroll of the page view by keys: a step or a screen along one axis
 * (`x` or `y` is -1 or +1). It scrolls only within a page larger than the
 * view; at the page's edge the decision's command turns the page instead.
 */
export type KeyScroll = { x: -1 | 0 | 1; y: -1 | 0 | 1; by: "step" | "screen" };

/** What a key does besides the commands of the table: the context menu of the current page. */
export type KeyCommand = CommandId | "contextMenu";

/** The command a key runs and whether the key's default action is cancelled. */
export type KeyDecision = { command: KeyCommand; prevent: boolean; scroll?: KeyScroll };

const run = (command: KeyCommand, prevent = true): KeyDecision => ({ command, prevent });

/** Delete removes the selected mark or stamp, the selected page object (edit mode), or the selected pages. */
function removable(view: KeyView): boolean {
  if (view.selected === "object") return view.mode === "edit";
  if (view.selected) return true;
  // Pages go only as a shown selection of Pages mode; the current page of
  // the reading modes is never removed by a key.
  return view.mode === "composer" && view.selectedPages > 0;
}

const PAGE_KEYS: Record<string, CommandId> = {
  PageDown: "nextPage",
  PageUp: "previousPage",
  Home: "firstPage",
  End: "lastPage",
};

/** The arrows scroll a page larger than the view by a step, and turn the page at its edge. */
const ARROWS: Record<string, [CommandId, KeyScroll]> = {
  ArrowDown: ["nextPage", { x: 0, y: 1, by: "step" }],
  ArrowUp: ["previousPage", { x: 0, y: -1, by: "step" }],
  ArrowRight: ["nextPage", { x: 1, y: 0, by: "step" }],
  ArrowLeft: ["previousPage", { x: -1, y: 0, by: "step" }],
};

/** Keys a focused control keeps: Space and Enter press it; a choice moves by the arrows and page keys too. */
const PRESS_KEYS = new Set([" ", "Enter"]);
const CHOICE_KEYS = new Set([...PRESS_KEYS, ...Object.keys(ARROWS), ...Object.keys(PAGE_KEYS)]);

const isMenuKey = (event: KeyInput) =>
  event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey && !modifierHeld(event) && !event.altKey);

const isBracket = (event: KeyInput, side: "left" | "right") =>
  side === "left" ? keyMatches(event, "BracketLeft", "[") : keyMatches(event, "BracketRight", "]");

/** The command for a key-down, or null when the tab leaves the key alone. */
export function decideKey(event: KeyInput, place: KeyPlace, view: KeyView): KeyDecision | null {
  const mod = modifierHeld(event);
  // 1, 2: the keys dialog and search work from anywhere, fields included.
  if (event.key === "F1") return run("keys");
  if (event.key === "F3" || (mod && keyIs(event, "g"))) {
    if (!view.searchOpen) return run("openSearch");
    return run(event.shiftKey ? "searchPrevious" : "searchNext");
  }
  // 3: typing belongs to the field, except undo inside the page-setting dialogs.
  const undoKey = mod && keyIs(event, "z");
  if (place.inField && !(undoKey && place.documentShortcuts)) return null;

  if (!place.inField) {
    // 4, 5: copying and pasting marks; text copies the usual way.
    if (mod && keyIs(event, "c")) {
      if (view.textSelected || (view.selected !== "markup" && view.selected !== "stamp")) return null;
      return run("copyMark");
    }
    if (mod && keyIs(event, "v")) return view.hasCopiedMark ? run("pasteMark") : null;
  }
  // 6
  if (undoKey) return run(event.shiftKey ? "redo" : "undo");
  // 7, 8 (the web view's own printing and saving are never reached)
  if (mod && keyIs(event, "s")) return run("save");
  if (mod && keyIs(event, "p")) return run("print");
  if (mod && keyIs(event, "f")) return run("openSearch");
  if (mod && keyIs(event, "a")) return run("selectAll");
  // The context menu of the current page, from anywhere in the view.
  if (isMenuKey(event)) return view.mode === "composer" || view.empty ? null : run("contextMenu");
  // A focused control's own keys stay with it (Space presses a button, the arrows move a radio button).
  if (!mod && !event.altKey && place.control && (place.control === "choice" ? CHOICE_KEYS : PRESS_KEYS).has(event.key))
    return null;
  // 9
  if (event.key === "Delete" || event.key === "Backspace") return removable(view) ? run("remove") : null;
  // 10
  if (event.key === "Escape") return run("escape", false);
  // 11, 12: the brackets turn the selected pages in Pages mode, the current page elsewhere
  const rotation = isBracket(event, "left") ? "rotateLeft" : isBracket(event, "right") ? "rotateRight" : null;
  if (rotation) return run(rotation, false);
  if (view.mode === "composer" || view.empty) return null;
  if (mod || event.altKey) return null;
  const to = Object.hasOwn(PAGE_KEYS, event.key) ? PAGE_KEYS[event.key] : undefined;
  if (to) return run(to);
  const arrow = Object.hasOwn(ARROWS, event.key) ? ARROWS[event.key] : undefined;
  if (arrow) return { ...run(arrow[0]), scroll: arrow[1] };
  if (event.key === " ")
    return {
      ...run(event.shiftKey ? "previousPage" : "nextPage"),
      scroll: { x: 0, y: event.shiftKey ? -1 : 1, by: "screen" },
    };
  if (event.key === "+" || event.key === "=") return run("zoomIn");
  if (event.key === "-") return run("zoomOut");
  if (event.key === "0") return run("fitPage");
  return null;
}

/** Input types whose keys are typing: every kind but the buttons, boxes, sliders, colours and files. */
const NOT_TYPING = new Set([
  "button",
  "submit",
  "reset",
  "checkbox",
  "radio",
  "range",
  "color",
  "file",
  "image",
  "hidden",
]);
/** Roles whose elements move among their items by the arrows. */
const CHOICE_ROLES =
  "[role=menu],[role=menubar],[role=tablist],[role=listbox],[role=grid],[role=radiogroup],[role=slider],[role=tree]";
const PRESS_ROLES =
  "button,a[href],summary,[role=button],[role=link],[role=checkbox],[role=switch],[role=menuitem],[role=tab],[role=option]";

/** Where a key-down happened: in a text-entry field or another control, and inside the page-setting dialogs. */
export function keyPlace(target: EventTarget | null): KeyPlace {
  const element = target instanceof Element ? target : null;
  if (!element) return { inField: false, documentShortcuts: false, control: null };
  const tag = element.tagName;
  const type = element instanceof HTMLInputElement ? element.type.toLowerCase() : "";
  const inField =
    (tag === "INPUT" && !NOT_TYPING.has(type)) ||
    tag === "TEXTAREA" ||
    tag === "SELECT" ||
    (element instanceof HTMLElement && element.isContentEditable) ||
    element.closest("[contenteditable=''],[contenteditable='true']") !== null;
  const control =
    type === "radio" || type === "range" || element.closest(CHOICE_ROLES) !== null
      ? "choice"
      : tag === "INPUT" || element.matches(PRESS_ROLES)
        ? "press"
        : null;
  return {
    inField,
    documentShortcuts: element.closest('[data-shortcuts="document"]') !== null,
    control: inField ? null : control,
  };
}
