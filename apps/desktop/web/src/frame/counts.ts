// The counts at the right of the status bar and the notes badge.
import { fill, plural, type Translate } from "../i18n";
import { cutMarks } from "../workspace/selectors";
import type { WorkspaceState } from "../workspace/state";

/** Entries of the notes list: notes and annotations with text, and callouts. */
export const notesCount = (state: WorkspaceState) =>
  state.annotations.filter((annotation) => annotation.kind === "note" || annotation.contents.trim() !== "").length +
  state.callouts.length;

/** "{pages} стр." and, each only when not zero, the selection, marks, files and the unsaved flag. */
export function countsText(state: WorkspaceState, t: Translate): string {
  const { counts, unsaved } = countsParts(state, t);
  return unsaved ? `${counts} · ${unsaved}` : counts;
}

/**
 * The counts, and apart from them the unsaved flag ("не сохранено", or
 * null): a narrow bar cuts the counts short, never the flag.
 */
export function countsParts(state: WorkspaceState, t: Translate): { counts: string; unsaved: string | null } {
  const hidden = new Set(state.signatures.filter((entry) => entry.hidden).map((entry) => entry.id));
  const stamps = state.lists.stamps;
  const text = stamps.filter((stamp) => hidden.has(stamp.signature)).length;
  const pages = state.lists.pages.length;
  // "стр." agrees with every count; English says "1 page" apart.
  const parts = [fill(t(pages === 1 ? "1 стр." : "{pages} стр."), { pages })];
  const add = (n: number, template: string) => n > 0 && parts.push(fill(template, { n }));
  add(state.selection.size, t("выделено {n}"));
  add(stamps.length - text, t("подписей {n}"));
  add(text, t("текста {n}"));
  add(state.annotations.length, t("пометок {n}"));
  add(state.callouts.length, t("выносок {n}"));
  add(state.drawings.length, t("рисунков {n}"));
  add(state.lists.markups.length, t("замазок {n}"));
  const files = cutMarks(state).length > 0 ? cutMarks(state).length + 1 : 0;
  add(files, t(plural(files, "{n} файл", "{n} файла", "{n} файлов")));
  return { counts: parts.join(" · "), unsaved: state.dirty ? t("не сохранено") : null };
}
