// The notes panel: every note and callout of the tab with its page, a
// button to show it, its text, and an editor to rewrite or remove it.
import { useState } from "react";
import { fill, useT } from "../i18n";
import { Icon } from "../kit";
import { вHex } from "./colors/colorMath";
import type { NoteItem } from "./marks/lists";

export type CommentsPanelProps = {
  items: readonly NoteItem[];
  active: { source: string; index: number } | null;
  onPick: (item: NoteItem) => void;
  onEdit: (item: NoteItem, text: string) => void;
  onRemove: (item: NoteItem) => void;
  onClose: () => void;
};

const sameItem = (a: { source: string; index: number } | null, b: NoteItem) =>
  !!a && a.source === b.source && a.index === b.index;

function Editor({ item, onDone, onCancel }: { item: NoteItem; onDone: (text: string) => void; onCancel: () => void }) {
  const t = useT();
  const [text, setText] = useState(item.contents);
  return (
    <div className="comment-editor">
      <textarea
        rows={3}
        value={text}
        autoFocus
        onFocus={(e) => e.target.setSelectionRange(e.target.value.length, e.target.value.length)}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          e.stopPropagation();
          if (e.key === "Escape") onCancel();
        }}
      />
      <button type="button" onClick={() => onDone(text)}>
        {t("Готово")}
      </button>
      <button type="button" onClick={onCancel}>
        {t("Отмена")}
      </button>
    </div>
  );
}

export function CommentsPanel({ items, active, onPick, onEdit, onRemove, onClose }: CommentsPanelProps) {
  const t = useT();
  const [editing, setEditing] = useState<{ source: string; index: number } | null>(null);
  return (
    <div className="comments-panel">
      <div className="comments-head">
        <strong>{t("Примечания")}</strong>
        <button type="button" aria-label={t("Закрыть")} onClick={onClose}>
          ×
        </button>
      </div>
      {items.length === 0 ? (
        <p className="comments-empty">
          {t(
            "Записок и выносок пока нет. Выноска пишет замечание рядом с местом и показывает на него стрелкой; записка прячет текст за значком на полях.",
          )}
        </p>
      ) : (
        <>
          <div className="comments-count">{fill(t("Примечаний: {n}"), { n: items.length })}</div>
          {items.map((item) => (
            <div
              key={`${item.source}${item.index}`}
              className={sameItem(active, item) ? "comment active" : "comment"}
              style={{ borderLeft: `4px solid ${вHex(item.color)}` }}
            >
              <div className="comment-actions">
                <button
                  type="button"
                  className="comment-go"
                  title={t("Показать на странице")}
                  onClick={() => onPick(item)}
                >
                  <Icon name={item.source === "callout" ? "callout" : "note"} size={14} />
                  {fill(t("стр. {n}"), { n: item.page + 1 })}
                </button>
                <button
                  type="button"
                  onClick={() =>
                    setEditing(sameItem(editing, item) ? null : { source: item.source, index: item.index })
                  }
                >
                  {t("Переписать")}
                </button>
                <button type="button" onClick={() => onRemove(item)}>
                  {t("Снять примечание")}
                </button>
              </div>
              {sameItem(editing, item) ? (
                <Editor
                  item={item}
                  onCancel={() => setEditing(null)}
                  onDone={(text) => {
                    setEditing(null);
                    if (text.trim() === "") onRemove(item);
                    else onEdit(item, text);
                  }}
                />
              ) : (
                <div className="comment-text" onClick={() => onPick(item)}>
                  {item.contents || t("(пусто)")}
                </div>
              )}
            </div>
          ))}
        </>
      )}
    </div>
  );
}
