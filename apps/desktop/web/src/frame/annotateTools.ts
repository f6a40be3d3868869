// The annotate tools in toolbar order: id (also the icon's name), label and hint.
import type { IconName } from "../settings";

export type AnnotateTool = { id: IconName & string; label: string; hint: string };

export const ANNOTATE_TOOLS: readonly AnnotateTool[] = [
  { id: "highlight", label: "Маркер", hint: "Залить текст цветом" },
  { id: "underline", label: "Подчеркнуть", hint: "Черта под строкой" },
  { id: "strike", label: "Зачеркнуть", hint: "Черта поперёк строки" },
  { id: "squiggly", label: "Волной", hint: "Волнистая черта под строкой" },
  { id: "callout", label: "Выноска", hint: "Замечание рядом с местом и стрелка на него" },
  { id: "draw", label: "Рисовать", hint: "Линия от руки; кисть и толщина — в третьей полосе" },
  { id: "note", label: "Записка", hint: "Значок на полях, за которым текст" },
  { id: "text", label: "Надпись", hint: "Набрать текст прямо на странице" },
  { id: "cover", label: "Замазка", hint: "Убрать содержимое из файла, а не закрасить его" },
];
