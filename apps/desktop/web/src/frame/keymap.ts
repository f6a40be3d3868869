// The tab's keyboard: one key-down event and what the tab shows now give
// the one command to run, by the first rule that applies. The command
// table gives each command's keys (letters match by physical key as well as
// by typed letter, so Ctrl+Z is Ctrl+Z on a Russian layout too), whether it
// can run now and what it does (see useKeyMap.ts).
import { modifierHeld } from "../settings";
import type { Selected } from "../workspace/selection";
import { isKeyOf, type CommandId } from "./commands";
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
  /** Delete has something to take away (the command table's rule for "remove"). */
  removable: boolean;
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

/** How the keys that turn pages scroll a page larger than the view first. */
const SCROLLS: Readonly<Record<string, KeyScroll>> = {
  ArrowDown: { x: 0, y: 1, by: "step" },
  ArrowUp: { x: 0, y: -1, by: "step" },
  ArrowRight: { x: 1, y: 0, by: "step" },
  ArrowLeft: { x: -1, y: 0, by: "step" },
};
const SPACE_SCROLL = (back: boolean): KeyScroll => ({ x: 0, y: back ? -1 : 1, by: "screen" });

/** Keys a focused control keeps: Space and Enter press it; a choice moves by the arrows and page keys too. */
const PRESS_KEYS = new Set([" ", "Enter"]);
const CHOICE_KEYS = new Set([
  ...PRESS_KEYS,
  ...["ArrowDown", "ArrowUp", "ArrowRight", "ArrowLeft", "PageDown", "PageUp", "Home", "End"],
]);

const isMenuKey = (event: KeyInput) =>
  event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey && !modifierHeld(event) && !event.altKey);

/** The first of `ids` whose keys the key-down is, or null. */
const keyOf = <T extends CommandId>(event: KeyInput, ids: readonly T[]): T | null =>
  ids.find((id) => isKeyOf(id, event)) ?? null;

/**
 * The command for a key-down, or null when the tab leaves the key alone.
 * Which keys a command has is the command table's (its chords); the rules
 * here say which command a key reaches where it is pressed, in order.
 */
export function decideKey(event: KeyInput, place: KeyPlace, view: KeyView): KeyDecision | null {
  // 1, 2: the keys dialog and search work from anywhere, fields included.
  if (isKeyOf("keys", event)) return run("keys");
  const step = keyOf(event, ["searchNext", "searchPrevious"] as const);
  if (step) return run(view.searchOpen ? step : "openSearch");
  // 3: typing belongs to the field, except undo inside the page-setting dialogs.
  const history = keyOf(event, ["undo", "redo"] as const);
  if (place.inField && !(history && place.documentShortcuts)) return null;

  if (!place.inField) {
    // 4, 5: copying and pasting marks; text copies the usual way.
    if (isKeyOf("copyMark", event)) {
      if (view.textSelected || (view.selected !== "markup" && view.selected !== "stamp")) return null;
      return run("copyMark");
    }
    if (isKeyOf("pasteMark", event)) return view.hasCopiedMark ? run("pasteMark") : null;
  }
  // 6
  if (history) return run(history);
  // 7, 8 (the web view's own printing and saving are never reached)
  const document = keyOf(event, ["save", "print", "openSearch", "selectAll"] as const);
  if (document) return run(document);
  // The context menu of the current page, from anywhere in the view.
  if (isMenuKey(event)) return view.mode === "composer" || view.empty ? null : run("contextMenu");
  // A focused control's own keys stay with it (Space presses a button, the arrows move a radio button).
  if (
    !modifierHeld(event) &&
    !event.altKey &&
    place.control &&
    (place.control === "choice" ? CHOICE_KEYS : PRESS_KEYS).has(event.key)
  )
    return null;
  // 9: the command table says whether anything can be removed.
  if (isKeyOf("remove", event)) return view.removable ? run("remove") : null;
  // 10
  if (isKeyOf("escape", event)) return run("escape", false);
  // 11, 12: the brackets turn the selected pages in Pages mode, the current page elsewhere
  const rotation = keyOf(event, ["rotateLeft", "rotateRight"] as const);
  if (rotation) return run(rotation, false);
  if (view.mode === "composer" || view.empty) return null;
  const turn = keyOf(event, ["nextPage", "previousPage"] as const);
  if (turn) {
    const scroll = event.key === " " ? SPACE_SCROLL(turn === "previousPage") : SCROLLS[event.key];
    return scroll ? { ...run(turn), scroll } : run(turn);
  }
  const other = keyOf(event, ["firstPage", "lastPage", "zoomIn", "zoomOut", "fitPage"] as const);
  return other ? run(other) : null;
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
