// The items of the page's context menu.
import type { ContextMenuItem } from "../settings";
import { modifierLabel } from "../settings";
import { armSnapshot, type ContextMenuState, type SelectionStrip } from "../workspace/frame";
import { findText } from "../workspace/search";
import { copyText } from "./clipboard";
import { selectCurrentPageText, type FrameTools } from "./keyActions";
import { openProperties } from "./properties";

/** Copies text and reports it; a blank text is not copied. */
async function copyTextReported({ ws, t }: FrameTools, text: string): Promise<void> {
  if (text.trim() === "") return;
  const copied = await copyText(text);
  ws.store.update((s) => ({ ...s, status: copied ? t("Скопировано") : t("Буфер обмена недоступен") }));
}

export type MenuExtras = {
  /** Marks from the recorded selection strips with a text-line tool (annotate mode). */
  markFromStrips?: (tool: "highlight" | "underline" | "strike", strips: readonly SelectionStrip[]) => void;
};

export function contextMenuItems(tools: FrameTools, menu: ContextMenuState, extras: MenuExtras): ContextMenuItem[] {
  const { ws, t } = tools;
  const mod = modifierLabel();
  const hasText = menu.text.trim() !== "";
  const state = ws.store.get();
  const items: ContextMenuItem[] = [
    {
      label: t("Копировать"),
      keys: `${mod}+C`,
      disabled: !hasText,
      onPick: () => void copyTextReported(tools, menu.text),
    },
    { label: t("Выделить весь текст страницы"), keys: `${mod}+A`, onPick: () => selectCurrentPageText(tools) },
    {
      label: t("Найти это в документе"),
      disabled: !hasText,
      onPick: () => ws.store.dispatch(findText, menu.text),
    },
  ];
  if (state.mode === "annotate") {
    const mark = (tool: "highlight" | "underline" | "strike") => () => extras.markFromStrips?.(tool, menu.strips);
    items.push(
      "sep",
      { label: t("Подсветить"), disabled: !hasText, onPick: mark("highlight") },
      { label: t("Подчеркнуть"), disabled: !hasText, onPick: mark("underline") },
      { label: t("Зачеркнуть"), disabled: !hasText, onPick: mark("strike") },
    );
  }
  items.push(
    "sep",
    { label: t("Печать"), keys: `${mod}+P`, onPick: () => void ws.print() },
    {
      label: t("Снимок области"),
      onPick: () => ws.store.dispatch(armSnapshot, t("Обведите кусок страницы — он уйдёт в буфер обмена картинкой")),
    },
    { label: t("Свойства документа"), onPick: () => void openProperties(ws) },
  );
  return items;
}
