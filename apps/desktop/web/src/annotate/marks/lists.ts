// The two lists of marks: notes and callouts for the notes panel, and every
// placed mark for the side column's marks list.
import type { Rgb } from "../../engine/editPlan";

export type NoteItem = { source: "note" | "callout"; index: number; page: number; color: Rgb; contents: string };

export type MarkItem = {
  source: "annotation" | "callout" | "markup" | "drawing";
  index: number;
  page: number;
  color: Rgb;
  icon: string;
  kind: string;
  text: string;
};

type Placed = { page: number; color: Rgb };

const byPage = <T extends { page: number }>(items: T[]) => items.sort((a, b) => a.page - b.page);

/** Every note or annotation with words, then every callout; sorted by page, keeping that order within a page. */
export function notesList(
  annotations: readonly (Placed & { kind: string; contents: string })[],
  callouts: readonly (Placed & { contents: string })[],
): NoteItem[] {
  const items: NoteItem[] = [];
  annotations.forEach((a, index) => {
    if (a.kind === "note" || a.contents.trim() !== "")
      items.push({ source: "note", index, page: a.page, color: a.color, contents: a.contents });
  });
  callouts.forEach((c, index) =>
    items.push({ source: "callout", index, page: c.page, color: c.color, contents: c.contents }),
  );
  return byPage(items);
}

const KINDS: Readonly<Record<string, { icon: string; kind: string }>> = {
  highlight: { icon: "highlight", kind: "Выделение" },
  underline: { icon: "underline", kind: "Подчёркивание" },
  strikeout: { icon: "strike", kind: "Зачёркивание" },
  strike: { icon: "strike", kind: "Зачёркивание" },
  squiggly: { icon: "squiggly", kind: "Волнистая черта" },
  note: { icon: "note", kind: "Записка" },
  cover: { icon: "cover", kind: "Замазка" },
};

/** Every annotation, callout, markup and drawing, sorted by page, keeping that order within a page. */
export function marksList(lists: {
  annotations: readonly (Placed & { kind: string; contents: string })[];
  callouts: readonly (Placed & { contents: string })[];
  markups: readonly (Placed & { kind: string })[];
  drawings: readonly Placed[];
}): MarkItem[] {
  const items: MarkItem[] = [];
  lists.annotations.forEach((a, index) => {
    const k = KINDS[a.kind] ?? { icon: "note", kind: "Пометка" };
    items.push({ source: "annotation", index, page: a.page, color: a.color, ...k, text: a.contents });
  });
  lists.callouts.forEach((c, index) =>
    items.push({
      source: "callout",
      index,
      page: c.page,
      color: c.color,
      icon: "callout",
      kind: "Выноска",
      text: c.contents,
    }),
  );
  lists.markups.forEach((m, index) => {
    const k = KINDS[m.kind] ?? { icon: "cover", kind: "Разметка" };
    items.push({ source: "markup", index, page: m.page, color: m.color, ...k, text: "" });
  });
  lists.drawings.forEach((d, index) =>
    items.push({ source: "drawing", index, page: d.page, color: d.color, icon: "draw", kind: "Рисунок", text: "" }),
  );
  return byPage(items);
}
