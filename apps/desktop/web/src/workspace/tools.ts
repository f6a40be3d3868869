// The annotate tools, described once: what the pointer does on a page with
// each (drag a rectangle, click a point, draw ink) and what that gesture
// makes. The toolbar, the page view, the mark layers and the settings bar
// read these records instead of testing tool names.
import type { AnnotationKind, Rgb } from "../engine/editPlan";
import { withFrame } from "./frame";
import { RED, type ToolId } from "./slices/marks";
import type { WorkspaceState } from "./state";

export { INITIAL_TOOL_COLORS, type ToolId } from "./slices/marks";

/** The rectangle a drag reports: a line at the foot or through the middle of the drag, or the drag itself. */
export type DragShape = "underline" | "squiggly" | "strike" | "highlight" | "cover";

export type AnnotateTool = {
  id: ToolId;
  label: string;
  hint: string;
  /** A rectangle dragged, a point clicked (a text popup opens there), or a stroke of ink. */
  gesture: "drag" | "click" | "ink";
  makes: "annotation" | "cover" | "callout" | "note" | "text" | "drawing";
  /** Drag tools: the rectangle the drag reports. */
  shape?: DragShape;
  /** Text-line tools: the annotation made, and the status that says so. */
  annotation?: { kind: AnnotationKind; status: string };
  /** The colours offered: the marker palette or the pen palette. */
  palette: "marker" | "pen";
};

export const ANNOTATE_TOOLS: readonly AnnotateTool[] = [
  {
    id: "highlight",
    label: "Маркер",
    hint: "Залить текст цветом",
    gesture: "drag",
    makes: "annotation",
    shape: "highlight",
    annotation: { kind: "highlight", status: "Выделено маркером" },
    palette: "marker",
  },
  {
    id: "underline",
    label: "Подчеркнуть",
    hint: "Черта под строкой",
    gesture: "drag",
    makes: "annotation",
    shape: "underline",
    annotation: { kind: "underline", status: "Подчёркнуто" },
    palette: "pen",
  },
  {
    id: "strike",
    label: "Зачеркнуть",
    hint: "Черта поперёк строки",
    gesture: "drag",
    makes: "annotation",
    shape: "strike",
    annotation: { kind: "strikeout", status: "Зачёркнуто" },
    palette: "pen",
  },
  {
    id: "squiggly",
    label: "Волной",
    hint: "Волнистая черта под строкой",
    gesture: "drag",
    makes: "annotation",
    shape: "squiggly",
    annotation: { kind: "squiggly", status: "Пометка добавлена" },
    palette: "pen",
  },
  {
    id: "callout",
    label: "Выноска",
    hint: "Замечание рядом с местом и стрелка на него",
    gesture: "click",
    makes: "callout",
    palette: "pen",
  },
  {
    id: "draw",
    label: "Рисовать",
    hint: "Линия от руки; кисть и толщина — в третьей полосе",
    gesture: "ink",
    makes: "drawing",
    palette: "pen",
  },
  {
    id: "note",
    label: "Записка",
    hint: "Значок на полях, за которым текст",
    gesture: "click",
    makes: "note",
    palette: "pen",
  },
  {
    id: "text",
    label: "Надпись",
    hint: "Набрать текст прямо на странице",
    gesture: "click",
    makes: "text",
    palette: "pen",
  },
  {
    id: "cover",
    label: "Замазка",
    hint: "Убрать содержимое из файла, а не закрасить его",
    gesture: "drag",
    makes: "cover",
    shape: "cover",
    palette: "pen",
  },
];

const BY_ID = new Map<string, AnnotateTool>(ANNOTATE_TOOLS.map((tool) => [tool.id, tool]));

/** The tool of an id, or null (no tool, or a name that is none). */
export const toolById = (id: string | null | undefined): AnnotateTool | null => (id ? (BY_ID.get(id) ?? null) : null);

/** The current tool colour: the tool's own, highlight's when no tool is on, red for a tool without one. */
export function toolColorOf(tool: string | null, colors: Readonly<Record<string, Rgb>>): Rgb {
  return colors[tool ?? "highlight"] ?? RED;
}

/**
 * A tool button of the toolbar: that tool goes on, or off when it is on.
 * A chosen signature, the signature popover and the text popup go; a tool
 * switched on also drops the selected mark, so a colour or Delete that
 * follows cannot reach a mark the person is no longer looking at.
 */
export function chooseTool(state: WorkspaceState, id: ToolId): WorkspaceState {
  const on = state.tool !== id;
  return {
    ...withFrame(state, { signaturePopover: false }),
    tool: on ? id : null,
    pendingSignature: null,
    textDraft: null,
    selected: on ? null : state.selected,
  };
}

/** The annotate tool goes off (Escape). */
export const dropTool = (state: WorkspaceState): WorkspaceState =>
  state.tool === null ? state : { ...state, tool: null };
