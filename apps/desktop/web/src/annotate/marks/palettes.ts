// Tool colours of the annotate mode: the two palettes, each tool's starting
// colour, and the names and hints the settings bar shows.
import type { Rgb } from "../../engine/editPlan";
import { toolById } from "../../workspace/tools";
import { sameColor } from "../colors/colorMath";

export type NamedColor = { name: string; color: Rgb };

const MARKER_PALETTE: readonly NamedColor[] = [
  { name: "Жёлтый", color: [255, 222, 87] },
  { name: "Зелёный", color: [143, 227, 122] },
  { name: "Синий", color: [122, 193, 255] },
  { name: "Розовый", color: [255, 154, 190] },
  { name: "Фиолетовый", color: [199, 160, 255] },
];

const PEN_PALETTE: readonly NamedColor[] = [
  { name: "Красный", color: [214, 40, 32] },
  { name: "Чёрный", color: [24, 24, 26] },
  { name: "Синий", color: [30, 96, 200] },
  { name: "Зелёный", color: [22, 140, 74] },
  { name: "Оранжевый", color: [230, 126, 20] },
  { name: "Белый", color: [255, 255, 255] },
];

/** The marker palette for the highlight tool, the pen palette for every other. */
export function markPalette(tool: string | null): readonly NamedColor[] {
  return toolById(tool)?.palette === "marker" ? MARKER_PALETTE : PEN_PALETTE;
}

/** Whether a colour is not one of its tool's palette colours. */
export function isCustomColor(tool: string | null, color: Rgb): boolean {
  return !markPalette(tool).some((entry) => sameColor(entry.color, color));
}

const TOOL_NAMES: Readonly<Record<string, string>> = {
  highlight: "Маркер",
  underline: "Подчёркивание",
  strike: "Зачёркивание",
  squiggly: "Волнистая черта",
  draw: "Рисование",
  callout: "Выноска",
  note: "Записка",
  text: "Надпись",
  cover: "Замазка",
};

export const toolName = (tool: string) => TOOL_NAMES[tool] ?? "Инструмент";

const LINE_HINT = "Протяните вдоль строки";
const TOOL_HINTS: Readonly<Record<string, string>> = {
  highlight: LINE_HINT,
  underline: LINE_HINT,
  strike: LINE_HINT,
  squiggly: LINE_HINT,
  draw: "Ведите по странице; с Shift линия выйдет ровной",
  callout: "Щёлкните место, о котором замечание",
  note: "Щёлкните, где оставить записку",
  text: "Щёлкните, где начать надпись",
};
const PLACED_HINT = "Потяните, чтобы подвинуть; Delete — снять";

export function toolHint(tool: string, editingPlaced: boolean): string {
  return editingPlaced ? PLACED_HINT : (TOOL_HINTS[tool] ?? "");
}
