import { describe, expect, it } from "vitest";
import type { WorkspaceState } from "../workspace/state";
import { translator } from "../i18n";
import { command, keysText, removable, type CommandId } from "./commands";
import { chordText, type Chord } from "./keyChords";
import { shortcutGroups } from "./shortcuts";
import { decideKey, keyPlace, type KeyInput, type KeyPlace, type KeyView } from "./keymap";

/** A view, with what Delete may remove read by the command table's own rule from the selections. */
type ViewChanges = Partial<Omit<KeyView, "removable">> & { selectedPages?: number };
const view = ({ selectedPages = 0, ...changes }: ViewChanges = {}): KeyView => {
  const shown = {
    mode: "reader" as const,
    empty: false,
    searchOpen: false,
    textSelected: false,
    hasCopiedMark: false,
    selected: null,
    ...changes,
  };
  const state = {
    mode: shown.mode,
    selected: shown.selected && { kind: shown.selected, index: 0 },
    selection: new Set(Array.from({ length: selectedPages }, (_, i) => i)),
  } as unknown as WorkspaceState;
  return { ...shown, removable: removable(state) };
};

const key = (key: string, code = "", mods: Partial<KeyInput> = {}): KeyInput => ({
  key,
  code,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});
const ctrl = (k: string, code: string, more: Partial<KeyInput> = {}) => key(k, code, { ctrlKey: true, ...more });

const page: KeyPlace = { inField: false, documentShortcuts: false };
const field: KeyPlace = { inField: true, documentShortcuts: false };
const dialogField: KeyPlace = { inField: true, documentShortcuts: true };

describe("the key map", () => {
  it.each<[string, KeyInput, KeyPlace, ViewChanges, unknown]>([
    ["F1 toggles the keys dialog", key("F1", "F1"), page, {}, "keys"],
    ["F1 works in a field", key("F1", "F1"), field, {}, "keys"],
    ["F3 opens search", key("F3", "F3"), page, {}, "openSearch"],
    ["F3 in the search field steps to the next hit", key("F3", "F3"), field, { searchOpen: true }, "searchNext"],
    ["Shift+Ctrl+G steps back", ctrl("G", "KeyG", { shiftKey: true }), page, { searchOpen: true }, "searchPrevious"],
    ["Ctrl+Z undoes", ctrl("z", "KeyZ"), page, {}, "undo"],
    ["Ctrl+Z on a Russian layout (я on KeyZ) undoes", ctrl("я", "KeyZ"), page, {}, "undo"],
    ["Cmd+Z undoes", key("z", "KeyZ", { metaKey: true }), page, {}, "undo"],
    ["Ctrl+Shift+Z redoes", ctrl("Z", "KeyZ", { shiftKey: true }), page, {}, "redo"],
    ["Ctrl+Z in a text field is the field's", ctrl("z", "KeyZ"), field, {}, null],
    ["Ctrl+Z in the crop dialog's field undoes", ctrl("z", "KeyZ"), dialogField, {}, "undo"],
    ["Ctrl+S in the crop dialog's field does nothing", ctrl("s", "KeyS"), dialogField, {}, null],
    ["Ctrl+S on a Russian layout (ы) saves", ctrl("ы", "KeyS"), page, {}, "save"],
    ["Ctrl+P prints", ctrl("з", "KeyP"), page, {}, "print"],
    ["Ctrl+F opens search", ctrl("f", "KeyF"), page, {}, "openSearch"],
    ["Ctrl+A in reading selects the page's text", ctrl("ф", "KeyA"), page, {}, "selectAll"],
    ["Ctrl+A in Pages mode selects every page", ctrl("a", "KeyA"), page, { mode: "composer" }, "selectAll"],
    [
      "Ctrl+C with selected text copies as usual",
      ctrl("c", "KeyC"),
      page,
      { textSelected: true, selected: "stamp" },
      null,
    ],
    ["Ctrl+C with nothing selected copies as usual", ctrl("c", "KeyC"), page, {}, null],
    ["Ctrl+C with a selected stamp copies the mark", ctrl("с", "KeyC"), page, { selected: "stamp" }, "copyMark"],
    ["Ctrl+C with a selected annotation copies as usual", ctrl("c", "KeyC"), page, { selected: "annotation" }, null],
    ["Ctrl+V with a copied mark pastes it", ctrl("м", "KeyV"), page, { hasCopiedMark: true }, "pasteMark"],
    ["Ctrl+V without one pastes as usual", ctrl("v", "KeyV"), page, {}, null],
    [
      "Delete removes the selected mark",
      key("Delete", "Delete"),
      page,
      { mode: "annotate", selected: "annotation" },
      "remove",
    ],
    [
      "Backspace removes the selected stamp",
      key("Backspace", "Backspace"),
      page,
      { mode: "annotate", selected: "stamp" },
      "remove",
    ],
    [
      "Delete removes the page object in edit mode",
      key("Delete", "Delete"),
      page,
      { mode: "edit", selected: "object" },
      "remove",
    ],
    ["Delete never removes the current page in reading", key("Delete", "Delete"), page, {}, null],
    ["Delete never removes the current page while marking", key("Delete", "Delete"), page, { mode: "annotate" }, null],
    [
      "Delete removes selected pages in Pages mode",
      key("Delete", "Delete"),
      page,
      { mode: "composer", selectedPages: 2 },
      "remove",
    ],
    ["Delete without a page selection does nothing", key("Delete", "Delete"), page, { mode: "composer" }, null],
    ["Delete in a field is the field's", key("Delete", "Delete"), field, { mode: "composer", selectedPages: 2 }, null],
    ["Escape runs the closing command", key("Escape", "Escape"), page, { mode: "annotate" }, "escape"],
    ["→ goes to the next page", key("ArrowRight", "ArrowRight"), page, {}, "nextPage"],
    ["PageUp goes back", key("PageUp", "PageUp"), page, {}, "previousPage"],
    ["End goes to the last page", key("End", "End"), page, {}, "lastPage"],
    ["→ in Pages mode is the grid's", key("ArrowRight", "ArrowRight"), page, { mode: "composer" }, null],
    ["→ on the empty screen does nothing", key("ArrowRight", "ArrowRight"), page, { empty: true }, null],
    ["= zooms in", key("=", "Equal"), page, {}, "zoomIn"],
    ["+ zooms in", key("+", "Equal", { shiftKey: true }), page, {}, "zoomIn"],
    ["- zooms out", key("-", "Minus"), page, {}, "zoomOut"],
    ["0 fits the page", key("0", "Digit0"), page, {}, "fitPage"],
    ["[ turns the current page left", key("[", "BracketLeft"), page, {}, "rotateLeft"],
    ["] by its code on a Russian layout (ъ)", key("ъ", "BracketRight"), page, {}, "rotateRight"],
    ["[ in Pages mode turns the selection", key("[", "BracketLeft"), page, { mode: "composer" }, "rotateLeft"],
    ["a plain letter does nothing", key("z", "KeyZ"), page, {}, null],
  ])("%s", (_name, event, place, changes, expected) => {
    expect(decideKey(event, place, view(changes))?.command ?? null).toEqual(expected);
  });

  it.each<[string, KeyInput, ViewChanges, boolean]>([
    ["Ctrl+S", ctrl("s", "KeyS"), {}, true],
    ["Escape", key("Escape", "Escape"), {}, false],
    ["[", key("[", "BracketLeft"), {}, false],
    ["] in Pages mode", key("]", "BracketRight"), { mode: "composer" }, false],
    ["Delete", key("Delete", "Delete"), { mode: "composer", selectedPages: 1 }, true],
    ["→", key("ArrowRight", "ArrowRight"), {}, true],
  ])("%s cancels the default action: %s", (_name, event, changes, prevent) => {
    expect(decideKey(event, page, view(changes))?.prevent).toBe(prevent);
  });
});

describe("where a key was pressed", () => {
  it("tells text entry, other controls and the page-setting dialogs apart", () => {
    document.body.innerHTML = `
      <div data-shortcuts="document"><input id="crop"></div>
      <input id="search" type="search"><input id="number" type="number"><textarea id="area"></textarea><select id="list"></select>
      <div contenteditable="true"><span id="inside">x</span></div><button id="button"></button>
      <input id="box" type="checkbox"><input id="radio" type="radio" name="r"><input id="range" type="range">
      <a id="link" href="#">x</a><div role="menu"><button id="item" role="menuitem"></button></div>
      <div role="tablist"><button id="tab" role="tab"></button></div><div id="view" tabindex="0"></div>`;
    const at = (id: string) => keyPlace(document.getElementById(id));
    expect(at("crop")).toEqual({ inField: true, documentShortcuts: true, control: null });
    expect(at("search")).toEqual({ inField: true, documentShortcuts: false, control: null });
    for (const id of ["number", "area", "list", "inside"]) expect(at(id).inField, id).toBe(true);
    for (const [id, control] of [
      ["button", "press"],
      ["box", "press"],
      ["link", "press"],
      ["radio", "choice"],
      ["range", "choice"],
      ["item", "choice"],
      ["tab", "choice"],
      ["view", null],
    ] as const)
      expect(at(id), id).toEqual({ inField: false, documentShortcuts: false, control });
    expect(keyPlace(window)).toEqual({ inField: false, documentShortcuts: false, control: null });
  });

  it.each<[string, string, KeyInput, unknown]>([
    ["a ticked check box lets Ctrl+S save", "box", ctrl("s", "KeyS"), "save"],
    ["a radio button lets Ctrl+Z undo", "radio", ctrl("z", "KeyZ"), "undo"],
    ["a button lets Ctrl+A select", "button", ctrl("a", "KeyA"), "selectAll"],
    ["a check box keeps Space", "box", key(" ", "Space"), null],
    ["a button keeps Enter", "button", key("Enter", "Enter"), null],
    ["a button lets → turn the page", "button", key("ArrowRight", "ArrowRight"), "nextPage"],
    ["a radio button keeps ↓", "radio", key("ArrowDown", "ArrowDown"), null],
    ["a menu keeps PageDown", "item", key("PageDown", "PageDown"), null],
    ["a check box lets Delete remove a mark", "box", key("Delete", "Delete"), "remove"],
    ["the page view gives Space to the view", "view", key(" ", "Space"), "nextPage"],
  ])("%s", (_name, id, event, expected) => {
    document.body.innerHTML = `<button id="button"></button><input id="box" type="checkbox" checked>
      <input id="radio" type="radio" name="r"><div role="menu"><button id="item" role="menuitem"></button></div>
      <div id="view" tabindex="0"></div>`;
    const decided = decideKey(event, keyPlace(document.getElementById(id)), view({ selected: "annotation" }));
    expect(decided?.command ?? null).toEqual(expected);
  });
});

describe("keys of the page view", () => {
  it.each<[string, KeyInput, ViewChanges, unknown]>([
    [
      "↓ scrolls a step, else turns to the next page",
      key("ArrowDown", "ArrowDown"),
      {},
      ["nextPage", { x: 0, y: 1, by: "step" }],
    ],
    ["↑ scrolls a step back", key("ArrowUp", "ArrowUp"), {}, ["previousPage", { x: 0, y: -1, by: "step" }]],
    ["→ scrolls sideways", key("ArrowRight", "ArrowRight"), {}, ["nextPage", { x: 1, y: 0, by: "step" }]],
    ["← scrolls sideways back", key("ArrowLeft", "ArrowLeft"), {}, ["previousPage", { x: -1, y: 0, by: "step" }]],
    ["Space scrolls a screen", key(" ", "Space"), {}, ["nextPage", { x: 0, y: 1, by: "screen" }]],
    [
      "Shift+Space scrolls a screen back",
      key(" ", "Space", { shiftKey: true }),
      {},
      ["previousPage", { x: 0, y: -1, by: "screen" }],
    ],
    ["PageDown turns the page", key("PageDown", "PageDown"), {}, ["nextPage", undefined]],
    ["Home goes to the first page", key("Home", "Home"), {}, ["firstPage", undefined]],
    ["Space in Pages mode is not the view's", key(" ", "Space"), { mode: "composer" }, null],
    ["Ctrl+↓ is not a page key", ctrl("ArrowDown", "ArrowDown"), {}, null],
    ["Shift+F10 opens the context menu", key("F10", "F10", { shiftKey: true }), {}, ["contextMenu", undefined]],
    ["the Menu key opens it", key("ContextMenu", "ContextMenu"), { mode: "annotate" }, ["contextMenu", undefined]],
    ["F10 alone does nothing", key("F10", "F10"), {}, null],
    ["Shift+F10 in Pages mode does nothing", key("F10", "F10", { shiftKey: true }), { mode: "composer" }, null],
    ["Shift+F10 on the empty screen does nothing", key("F10", "F10", { shiftKey: true }), { empty: true }, null],
  ])("%s", (_name, event, changes, expected) => {
    const decided = decideKey(event, page, view(changes));
    expect(decided ? [decided.command, decided.scroll] : null).toEqual(expected);
  });

  it("leaves Shift+F10 in a text field to the field", () => {
    expect(decideKey(key("F10", "F10", { shiftKey: true }), field, view())).toBeNull();
  });
});

describe("the keys of the command table", () => {
  // Each chord as the key-down it describes (a letter typed, or its physical key on another layout).
  const pressed = (chord: Chord, layout: "typed" | "code"): KeyInput => {
    const letter = /^[a-z]$/.test(chord.key);
    return key(
      letter && layout === "code" ? "я" : chord.key,
      letter ? `Key${chord.key.toUpperCase()}` : (chord.code ?? ""),
      {
        ctrlKey: chord.mod === true,
        shiftKey: chord.shift === true,
      },
    );
  };
  const VIEWS: Partial<Record<CommandId, ViewChanges>> = {
    searchNext: { searchOpen: true },
    searchPrevious: { searchOpen: true },
    remove: { mode: "annotate", selected: "annotation" },
    copyMark: { selected: "stamp" },
    pasteMark: { hasCopiedMark: true },
  };
  it.each<CommandId>([
    "keys",
    "searchNext",
    "searchPrevious",
    "openSearch",
    "undo",
    "redo",
    "save",
    "print",
    "selectAll",
    "copyMark",
    "pasteMark",
    "remove",
    "escape",
    "rotateLeft",
    "rotateRight",
    "nextPage",
    "previousPage",
    "firstPage",
    "lastPage",
    "zoomIn",
    "zoomOut",
    "fitPage",
  ])("every key %s lists runs it, as the keys dialog shows it", (id) => {
    const chords = command(id).keys ?? [];
    expect(chords.length).toBeGreaterThan(0);
    for (const chord of chords)
      for (const layout of ["typed", "code"] as const)
        expect(
          decideKey(pressed(chord, layout), page, view(VIEWS[id]))?.command,
          `${chordText(chord, "Ctrl")} ${layout}`,
        ).toBe(id);
    const listed = shortcutGroups(translator("ru"), "Ctrl").flatMap((group) => group.rows.map((row) => row.keys));
    // The dialog's own key and stepping back through the hits are not among its rows.
    expect(
      listed.some((keys) => keys.split("  ").includes(keysText(id, "Ctrl")!)),
      "shown in the keys dialog",
    ).toBe(id !== "keys" && id !== "searchPrevious");
  });
});
