import { describe, expect, it } from "vitest";
import type { Rgb } from "../../engine/editPlan";
import { EN } from "../../i18n/dictionary";
import { marksList, notesList } from "./lists";
import { INITIAL_TOOL_COLORS, toolColorOf } from "../../workspace/tools";
import { isCustomColor, markPalette, toolHint, toolName } from "./palettes";
import {
  annotationRecord,
  arrowHead,
  calloutArrowStart,
  calloutTextHeight,
  dragCallout,
  dragMark,
  lineMarkFromGesture,
  markupRecord,
  newCallout,
  noteRecord,
  remapPages,
  resizeCallout,
} from "./records";
import { patchAt, shownStyle } from "./selection";

const RED: Rgb = [214, 40, 32];
const rect = { x: 0.1, y: 0.2, width: 0.3, height: 0.01 };

describe("mark placement per tool", () => {
  it.each([
    ["highlight", "highlight", 0.45, "Выделено маркером"],
    ["underline", "underline", 1, "Подчёркнуто"],
    ["strike", "strikeout", 1, "Зачёркнуто"],
    ["squiggly", "squiggly", 1, "Пометка добавлена"],
  ])("%s makes an annotation of kind %s", (tool, kind, opacity, status) => {
    const mark = lineMarkFromGesture(tool, 3, rect, RED)!;
    expect(mark).toMatchObject({ status, record: { kind, page: 3, ...rect, opacity, color: RED } });
  });

  it("makes nothing for tools that do not drag, and places an empty note all the same", () => {
    expect(lineMarkFromGesture("draw", 0, rect, RED)).toBeNull();
    expect(lineMarkFromGesture("cover", 0, rect, RED)).toBeNull();
    expect(noteRecord(1, 0.5, 0.5, RED, "")).toEqual({
      kind: "note",
      page: 1,
      x: 0.5,
      y: 0.5,
      width: 0,
      height: 0,
      color: RED,
      opacity: 1,
      contents: "",
    });
  });

  it("gives highlights their opacities", () => {
    expect(annotationRecord("highlight", 0, rect, RED).opacity).toBe(0.45);
    expect(annotationRecord("note", 0, rect, RED).opacity).toBe(1);
    expect(markupRecord("highlight", 0, 0, 0, 1, 1, RED).opacity).toBe(0.4);
    expect(markupRecord("cover", 0, 0, 0, 1, 1, RED).opacity).toBe(1);
  });

  it("remaps pages, dropping records of removed pages and keeping order", () => {
    const map = new Map([
      [0, 2],
      [2, 0],
    ]);
    const out = remapPages(
      [
        { page: 0, n: "a" },
        { page: 1, n: "b" },
        { page: 2, n: "c" },
      ],
      (p) => map.get(p),
    );
    expect(out).toEqual([
      { page: 2, n: "a" },
      { page: 0, n: "c" },
    ]);
  });
});

describe("callouts", () => {
  it("measures text: 20 characters take one line, 30 take two, in 0.3 of A4", () => {
    expect(calloutTextHeight("x".repeat(20), 178.5)).toBeCloseTo(18.75, 9);
    expect(calloutTextHeight("x".repeat(30), 178.5)).toBeCloseTo(32.5, 9);
    expect(calloutTextHeight("a\n\nb", 178.5)).toBeCloseTo(3 * 13.75 + 5, 9);
  });

  it("opens to the left past the middle, never starts right of 0.7, never reaches above the page", () => {
    const right = newCallout(0, 0.95, 0.99, "x", RED, { width: 595, height: 842 });
    expect(right.x).toBeCloseTo(0.63, 9);
    expect(right.y + right.height).toBeLessThanOrEqual(1);
    expect(right.tip).toEqual([0.95, 0.99]);
    const left = newCallout(0, 0.2, 0.1, "x", RED, null);
    expect(left.x).toBeCloseTo(0.22, 9);
    expect(left.y).toBeCloseTo(0.14, 9);
    expect(newCallout(0, 0.44, 0.5, "x", RED, null).x).toBeCloseTo(0.46, 9);
    expect(newCallout(0, 0.5, 0.5, "x\n".repeat(200), RED, null).height).toBe(0.4);
  });

  it("starts the arrow inside the box and draws no head for a tip inside it", () => {
    const box = { x: 0.2, y: 0.2, width: 0.3, height: 0.1 };
    expect(calloutArrowStart(box, [0.9, 0.1])).toEqual([0.5, 0.2]);
    expect(calloutArrowStart(box, [0.3, 0.25])).toEqual([0.3, 0.25]);
    expect(arrowHead({ x: 10, y: 10 }, { x: 10.5, y: 10 })).toBeNull();
    const [a, b] = arrowHead({ x: 0, y: 0 }, { x: 100, y: 0 })!;
    expect(a.x).toBeCloseTo(100 - 9 * Math.cos(0.45), 9);
    expect(Math.abs(a.y)).toBeCloseTo(9 * Math.sin(0.45), 9);
    expect(b.y).toBeCloseTo(-a.y, 9);
  });

  it("refuses to shrink below its smallest size and keeps its top edge", () => {
    const start = { x: 0.2, y: 0.5, width: 0.3, height: 0.1 };
    const small = resizeCallout(start, -0.5, 0.5);
    expect(small.width).toBe(0.06);
    expect(small.height).toBe(0.025);
    expect(small.y + small.height).toBeCloseTo(0.6, 9);
    const grown = resizeCallout(start, 0.9, -0.2);
    expect(grown.width).toBeCloseTo(0.8, 9);
    expect(grown.y).toBeCloseTo(0.3, 9);
    expect(grown.y + grown.height).toBeCloseTo(0.6, 9);
  });

  it("stops a dragged mark at the page edge", () => {
    expect(dragMark({ x: 0.9, y: 0.1 }, 100, 100, { width: 200, height: 200 })).toEqual({ x: 1, y: 0 });
  });

  it.each([
    ["right and down", 400, 400, { x: 0.7, y: 0 }],
    ["left and up", -400, -400, { x: 0, y: 0.8 }],
    ["a little", 20, -20, { x: 0.6, y: 0.6 }],
  ])("stops a dragged callout with its whole box on the page (%s)", (_, dx, dy, expected) => {
    const box = { x: 0.5, y: 0.5, width: 0.3, height: 0.2 };
    const moved = dragCallout(box, dx, dy, { width: 200, height: 200 });
    expect(moved.x).toBeCloseTo(expected.x, 9);
    expect(moved.y).toBeCloseTo(expected.y, 9);
  });
});

describe("tool colours", () => {
  it("starts each tool on its palette's colour and calls other colours custom", () => {
    expect(toolColorOf(null, INITIAL_TOOL_COLORS)).toEqual([255, 222, 87]);
    expect(toolColorOf("cover", INITIAL_TOOL_COLORS)).toEqual([24, 24, 26]);
    expect(toolColorOf("stamp", INITIAL_TOOL_COLORS)).toEqual(RED);
    expect(markPalette("highlight")).toHaveLength(5);
    expect(markPalette("note")).toHaveLength(6);
    expect(isCustomColor("note", INITIAL_TOOL_COLORS.note)).toBe(true);
    expect(isCustomColor("highlight", INITIAL_TOOL_COLORS.highlight)).toBe(false);
    expect(toolName("eraser")).toBe("Инструмент");
    expect(toolHint("draw", true)).toBe("Потяните, чтобы подвинуть; Delete — снять");
  });
});

describe("the settings bar's style of the selected mark", () => {
  it("shows the selected callout, annotation or drawing, and nothing without a selection", () => {
    const lists = {
      annotations: [{ kind: "strikeout", color: RED }],
      drawings: [{ color: RED, width: 3 }],
      callouts: [{ color: RED }, { color: [1, 2, 3] as Rgb }],
      markups: [],
    };
    expect(shownStyle({ kind: "callout", index: 1 }, lists)).toEqual({ tool: "callout", color: [1, 2, 3] });
    expect(shownStyle({ kind: "annotation", index: 0 }, lists)).toEqual({ tool: "strike", color: RED });
    expect(shownStyle({ kind: "drawing", index: 0 }, lists)).toEqual({ tool: "draw", color: RED, width: 3 });
    expect(shownStyle(null, lists)).toBeNull();
    expect(patchAt([{ a: 1 }], 3, { a: 2 })).toEqual([{ a: 1 }]);
  });
});

describe("lists of marks", () => {
  const annotations = [
    { kind: "highlight", page: 2, color: RED, contents: "" },
    { kind: "note", page: 1, color: RED, contents: "" },
    { kind: "underline", page: 0, color: RED, contents: "words" },
    { kind: "square", page: 0, color: RED, contents: "" },
  ];
  const callouts = [{ page: 0, color: RED, contents: "c" }];

  it("notes: notes and annotations with words, then callouts, by page", () => {
    expect(notesList(annotations, callouts).map((n) => `${n.source}${n.index}@${n.page}`)).toEqual([
      "note2@0",
      "callout0@0",
      "note1@1",
    ]);
  });

  it("marks: every mark with its icon and kind, by page", () => {
    const list = marksList({
      annotations,
      callouts,
      markups: [{ kind: "cover", page: 1, color: RED }],
      drawings: [{ page: 0, color: RED }],
    });
    expect(list.map((m) => [m.source, m.page, m.icon, m.kind])).toEqual([
      ["annotation", 0, "underline", "Подчёркивание"],
      ["annotation", 0, "note", "Пометка"],
      ["callout", 0, "callout", "Выноска"],
      ["drawing", 0, "draw", "Рисунок"],
      ["annotation", 1, "note", "Записка"],
      ["markup", 1, "cover", "Замазка"],
      ["annotation", 2, "highlight", "Выделение"],
    ]);
  });

  it("every kind the list names has English words", () => {
    const kinds = ["highlight", "underline", "strikeout", "strike", "squiggly", "note", "other"];
    const list = marksList({
      annotations: kinds.map((kind) => ({ kind, page: 0, color: RED, contents: "" })),
      callouts: [{ page: 0, color: RED, contents: "" }],
      markups: [
        { kind: "cover", page: 0, color: RED },
        { kind: "other", page: 0, color: RED },
      ],
      drawings: [{ page: 0, color: RED }],
    });
    expect(list.map((m) => m.kind).filter((kind) => !Object.hasOwn(EN, kind))).toEqual([]);
  });
});
