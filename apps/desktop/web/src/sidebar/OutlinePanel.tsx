// The document's outline and the list of marks in the side column.
import type { OutlineEntry } from "../engine/wire";
import type { Rgb } from "../engine/editPlan";
import { fill, useT } from "../i18n";
import { Icon, type IconName } from "../kit";

export type OutlinePanelProps = {
  entries: readonly OutlineEntry[];
  /** The document has answered its outline; until then nothing is said to be missing. */
  known?: boolean;
  current: number;
  onPick: (planIndex: number) => void;
  /** The plan position showing a page of the first document, or null. */
  toPlan: (page: number) => number | null;
};

/** The last entry, in list order, whose page maps to a plan position at or before the current page. */
export function activeOutlineEntry(
  entries: readonly OutlineEntry[],
  current: number,
  toPlan: (page: number) => number | null,
): number {
  let active = -1;
  entries.forEach((entry, i) => {
    const position = entry.page === undefined ? null : toPlan(entry.page);
    if (position !== null && position <= current) active = i;
  });
  return active;
}

export function OutlinePanel({ entries, known = true, current, onPick, toPlan }: OutlinePanelProps) {
  const t = useT();
  if (entries.length === 0 && !known) {
    return (
      <p className="sidebar-empty" role="status" aria-busy="true">
        {t("Загружаю…")}
      </p>
    );
  }
  if (entries.length === 0) {
    return (
      <p className="sidebar-empty">
        {t("В этом документе нет оглавления. Его закладывает тот, кто документ собирал, — у большинства PDF его нет.")}
      </p>
    );
  }
  const active = activeOutlineEntry(entries, current, toPlan);
  return (
    <div className="outline-list">
      {entries.map((entry, i) => {
        const position = entry.page === undefined ? null : toPlan(entry.page);
        return (
          <button
            key={i}
            type="button"
            className={i === active ? "outline-entry active" : "outline-entry"}
            style={{ paddingLeft: `${0.6 + entry.depth * 0.8}rem` }}
            title={entry.title}
            disabled={position === null}
            onClick={() => position !== null && onPick(position)}
          >
            <span className="outline-title">{entry.title}</span>
            {position !== null && <span className="outline-page">{position + 1}</span>}
          </button>
        );
      })}
    </div>
  );
}

/** A mark as the Workspace lists it. */
export type MarkItem = {
  source: "annotation" | "callout" | "markup" | "drawing";
  index: number;
  page: number;
  color: Rgb;
  icon: IconName;
  /** The kind's label. */
  kind: string;
  text: string;
};

export type MarksPanelProps = {
  items: readonly MarkItem[];
  active: { source: MarkItem["source"]; index: number } | null;
  onPick: (item: MarkItem) => void;
};

export function MarksPanel({ items, active, onPick }: MarksPanelProps) {
  const t = useT();
  if (items.length === 0) {
    return (
      <p className="sidebar-empty">
        {t(
          "Пока ничего не помечено. Всё, что вы положите на документ, — выделенное, записки, выноски, рисунки — соберётся здесь.",
        )}
      </p>
    );
  }
  return (
    <div className="marks-list">
      {items.map((item) => {
        const on = active?.source === item.source && active.index === item.index;
        return (
          <button
            key={`${item.source}:${item.index}`}
            type="button"
            className={on ? "mark-item active" : "mark-item"}
            style={{ borderLeftColor: `rgb(${item.color.join(",")})` }}
            title={item.text || t(item.kind)}
            onClick={() => onPick(item)}
          >
            <span className="mark-head">
              <Icon name={item.icon} size={14} />
              <span className="mark-kind">{t(item.kind)}</span>
              <span className="mark-page">{fill(t("стр. {n}"), { n: item.page + 1 })}</span>
            </span>
            {item.text && <span className="mark-text">{item.text}</span>}
          </button>
        );
      })}
    </div>
  );
}
