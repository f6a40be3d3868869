// Marks by key: copying the selected cover or stamp into the tab's mark
// clipboard, pasting it onto the current page, and removing the selection.
import { pageKeyAt } from "../workspace/selectors";
import type { FrameTools } from "./keyActions";
import type { Removal } from "./keymap";

export function copyMark({ ws }: FrameTools): void {
  const state = ws.store.get();
  const markup = state.selectedMarkup !== null ? state.lists.markups[state.selectedMarkup] : undefined;
  const stamp = state.selectedStamp !== null ? state.lists.stamps[state.selectedStamp] : undefined;
  if (markup) {
    ws.store.update((s) => ({ ...s, copiedMark: { kind: "markup", item: markup }, status: "Пометка скопирована" }));
  } else if (stamp) {
    ws.store.update((s) => ({ ...s, copiedMark: { kind: "stamp", item: stamp }, status: "Подпись скопирована" }));
  }
}

export function pasteMark({ ws }: FrameTools): void {
  const state = ws.store.get();
  const copied = state.copiedMark;
  const pageKey = pageKeyAt(state, state.current);
  if (!copied || pageKey === undefined) return;
  const { lists } = state;
  if (copied.kind === "markup") {
    ws.commitSnapshot({ ...lists, markups: [...lists.markups, { ...copied.item, pageKey }] }, "Пометка вставлена");
    ws.store.update((s) => ({ ...s, selectedMarkup: lists.markups.length, selectedStamp: null }));
  } else {
    ws.commitSnapshot({ ...lists, stamps: [...lists.stamps, { ...copied.item, pageKey }] }, "Подпись вставлена");
    ws.store.update((s) => ({ ...s, selectedStamp: lists.stamps.length, selectedMarkup: null }));
  }
}

const without = <T>(list: readonly T[], index: number | null) => list.filter((_, i) => i !== index);

export function removeMark({ ws, t }: FrameTools, what: Removal): void {
  const state = ws.store.get();
  switch (what) {
    case "callout":
      return ws.store.update((s) => ({
        ...s,
        callouts: without(s.callouts, s.selectedCallout),
        selectedCallout: null,
        dirty: true,
        status: t("Выноска снята"),
      }));
    case "drawing":
      return ws.store.update((s) => ({
        ...s,
        drawings: without(s.drawings, s.selectedDrawing),
        selectedDrawing: null,
        dirty: true,
      }));
    case "annotation":
      return ws.store.update((s) => ({
        ...s,
        annotations: without(s.annotations, s.selectedAnnotation),
        selectedAnnotation: null,
        dirty: true,
        status: "Пометка снята",
      }));
    case "object":
      return void ws.hideSelected();
    case "stamp":
      ws.commitSnapshot({ ...state.lists, stamps: without(state.lists.stamps, state.selectedStamp) }, "Подпись убрана");
      return ws.store.update((s) => ({ ...s, selectedStamp: null }));
    case "markup":
      ws.commitSnapshot(
        { ...state.lists, markups: without(state.lists.markups, state.selectedMarkup) },
        "Разметка убрана",
      );
      return ws.store.update((s) => ({ ...s, selectedMarkup: null }));
    case "pages":
      return ws.deleteSelection();
  }
}
