// The marks slice of a tab's state: the tool in hand and its colours, the
// one selected mark, stamp or object, the text popup and the mark
// clipboard. Types only, with the slice's starting value.
import type { Rgb } from "../../engine/editPlan";
import type { PlacedMarkup, PlacedStamp } from "../model";

export type ToolId = "highlight" | "underline" | "strike" | "squiggly" | "callout" | "draw" | "note" | "text" | "cover";

/** The kinds of marks a page carries, by the list that holds them. */
export type MarkKind = "annotation" | "drawing" | "callout" | "markup" | "stamp";

export type Selected = { kind: MarkKind; index: number } | { kind: "object"; page: number; index: number };

/**
 * The open text popup: where, and when it rewrites a typed-text stamp, that
 * stamp's index, text, size and colour (the stamp keeps its own colour).
 */
export type TextDraft = {
  page: number;
  x: number;
  y: number;
  stamp?: number;
  value?: string;
  sizePt?: number;
  color?: Rgb;
};

export type CopiedMark = { kind: "markup"; item: PlacedMarkup } | { kind: "stamp"; item: PlacedStamp };

const YELLOW: Rgb = [255, 222, 87];
export const RED: Rgb = [214, 40, 32];
const INK: Rgb = [24, 24, 26];

/** The colour each tool starts with in a new tab (each tool keeps its own for the life of the tab). */
export const INITIAL_TOOL_COLORS: Readonly<Record<string, Rgb>> = {
  highlight: YELLOW,
  note: YELLOW,
  underline: RED,
  strike: RED,
  squiggly: RED,
  draw: RED,
  callout: RED,
  text: INK,
  cover: INK,
};

export type MarksSlice = {
  /** The one selected mark, stamp or page object. */
  selected: Selected | null;
  /** Edit mode gathers touching path pieces of one paint into contours ("Контуры"). */
  contours: boolean;
  tool: ToolId | null;
  /** The colour of the current tool (highlight's when no tool is on). */
  toolColor: Rgb;
  /** Each tool's own colour, kept for the life of the tab. */
  toolColors: Readonly<Record<string, Rgb>>;
  brush: string;
  penWidth: number;
  textDraft: TextDraft | null;
  /** The mark clipboard: a copied cover or stamp, kept in the tab apart from the system clipboard. */
  copiedMark: CopiedMark | null;
};

export const initialMarksSlice = (): MarksSlice => ({
  selected: null,
  contours: true,
  tool: null,
  toolColor: INITIAL_TOOL_COLORS.highlight,
  toolColors: INITIAL_TOOL_COLORS,
  brush: "pen",
  penWidth: 1.8,
  textDraft: null,
  copiedMark: null,
});
