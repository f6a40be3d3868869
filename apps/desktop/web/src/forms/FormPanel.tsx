// The form panel: the document's fields, their values and the answers the
// person gives, which the tab keeps as fills for saving.
import { useEffect, useMemo, useState, type ReactNode } from "react";
import type { FieldFill } from "../engine/editPlan";
import { fill, useT, type Translate } from "../i18n";
import {
  CHECKED,
  currentValue,
  fieldLabel,
  emptyFieldsOf,
  fillCounts,
  isFillable,
  notFillableReason,
  radioValue,
  requiredLeft,
  type FormField,
} from "./fieldModel";
import { FieldWindow } from "./FieldWindow";

export type FormPanelProps = {
  /** null while the document's form is being listed (a large one takes seconds). */
  fields: readonly FormField[] | null;
  fills: readonly FieldFill[];
  /** An answer to the field `name` of document `source` (when the fields name their documents). */
  onChange: (name: string, value: string, source?: number) => void;
  onReveal: (field: FormField) => void;
  onClose: () => void;
  /**
   * The plan position of the page a field stands on, or null when that page
   * is no longer planned; without it, the field's page in its own document.
   */
  positionOf?: (field: FormField) => number | null;
  /**
   * The documents' names by id, when the fields come from more than one:
   * each document's fields then stand under its name.
   */
  files?: ReadonlyMap<number, string>;
};

export function FormPanel({ fields, fills, onChange, onReveal, onClose, files, positionOf }: FormPanelProps) {
  const t = useT();
  const head = (
    <div className="form-head">
      <h3>{t("Поля формы")}</h3>
      <button type="button" className="form-close" aria-label={t("Закрыть")} title={t("Закрыть")} onClick={onClose}>
        ×
      </button>
    </div>
  );
  if (fields === null) {
    return (
      <section className="form-panel" aria-busy="true">
        {head}
        <p className="form-hint form-listing" role="status">
          {t("Загружаю…")}
        </p>
      </section>
    );
  }
  if (fields.length === 0) {
    return (
      <section className="form-panel">
        {head}
        <p className="form-hint">
          {t(
            "В этом документе полей формы нет. Такой PDF — просто страницы; вписать текст можно инструментом «Текст», он ляжет поверх.",
          )}
        </p>
      </section>
    );
  }
  return (
    <FieldList
      head={head}
      fields={fields}
      fills={fills}
      onChange={onChange}
      onReveal={onReveal}
      files={files}
      positionOf={positionOf}
    />
  );
}

type ListProps = Omit<FormPanelProps, "fields" | "onClose"> & { head: ReactNode; fields: readonly FormField[] };

/** The listed form: its counts, its filter and every field, shown as a window. */
function FieldList({ head, fields, fills, onChange, onReveal, files, positionOf }: ListProps) {
  const t = useT();
  const [onlyEmpty, setOnlyEmpty] = useState(false);
  const counts = useMemo(() => fillCounts(fields, fills), [fields, fills]);
  const left = useMemo(() => requiredLeft(fields, fills), [fields, fills]);
  const listed = useMemo(() => {
    const empty = onlyEmpty ? emptyFieldsOf(fields, fills) : null;
    const out: number[] = [];
    for (let index = 0; index < fields.length; index++) if (!empty || empty[index]) out.push(index);
    return out;
  }, [fields, fills, onlyEmpty]);
  return (
    <section className="form-panel">
      {head}
      <p className="form-summary">
        {fill(t("Заполнено {filled} из {total}"), counts)}
        {left > 0 && (
          <span className="form-required-left">
            {" · "}
            {fill(t("осталось обязательных: {n}"), { n: left })}
          </span>
        )}
      </p>
      <div className="form-filter" role="group">
        <button
          type="button"
          className={!onlyEmpty ? "active" : undefined}
          aria-pressed={!onlyEmpty}
          onClick={() => setOnlyEmpty(false)}
        >
          {t("Все")}
        </button>
        <button
          type="button"
          className={onlyEmpty ? "active" : undefined}
          aria-pressed={onlyEmpty}
          onClick={() => setOnlyEmpty(true)}
        >
          {t("Незаполненные")}
        </button>
      </div>
      {listed.length === 0 ? (
        <p className="form-hint">{t("Все поля заполнены.")}</p>
      ) : (
        <FieldWindow
          key={onlyEmpty ? "empty" : "all"}
          count={listed.length}
          renderEntry={(at) => {
            const index = listed[at];
            const field = fields[index];
            // A document's fields follow each other: its name heads the first one listed.
            const before = at > 0 ? fields[listed[at - 1]] : null;
            const file =
              files && field.source !== undefined && before?.source !== field.source
                ? (files.get(field.source) ?? null)
                : null;
            // Each widget has its own key: the buttons of a radio group share their name.
            return (
              <FieldEntry
                key={`${field.source ?? ""}:${field.page}:${field.name}:${index}`}
                field={field}
                position={positionOf ? positionOf(field) : field.page}
                file={file}
                value={currentValue(field, fills)}
                onChange={onChange}
                onReveal={onReveal}
              />
            );
          }}
        />
      )}
    </section>
  );
}

/** Reports an answer to `field`, naming its document when it has one. */
function answer(onChange: FormPanelProps["onChange"], field: FormField, value: string) {
  if (field.source === undefined) onChange(field.name, value);
  else onChange(field.name, value, field.source);
}

type EntryProps = {
  field: FormField;
  /** Where the field's page stands among the shown pages (from 0), or null when it is not shown. */
  position: number | null;
  /** The document's name heading its first field, or null. */
  file: string | null;
  value: string;
  onChange: FormPanelProps["onChange"];
  onReveal: FormPanelProps["onReveal"];
};

function FieldEntry({ field, position, file, value, onChange, onReveal }: EntryProps) {
  const t = useT();
  const fillable = isFillable(field);
  const label = fieldLabel(field);
  return (
    <li
      className={fillable ? "form-field" : "form-field read-only"}
      data-kind={field.kind}
      data-source={field.source}
      data-entry=""
    >
      {file !== null && <p className="form-file">{file}</p>}
      <div className="form-field-head">
        <button
          type="button"
          className="form-field-name"
          title={t("Показать на странице")}
          onClick={() => onReveal(field)}
        >
          {label === "Поле без имени" ? t("Поле без имени") : label}
        </button>
        {field.required && (
          <span className="form-required" title={t("Обязательное")}>
            *
          </span>
        )}
        {position !== null && <span className="form-field-page">{fill(t("стр. {n}"), { n: position + 1 })}</span>}
      </div>
      {field.kind === "checkbox" || field.kind === "radio" ? (
        <label className="form-check">
          <input
            type={field.kind === "radio" ? "radio" : "checkbox"}
            checked={value === CHECKED}
            disabled={!fillable}
            onChange={(event) => {
              answer(onChange, field, field.kind === "radio" ? radioValue(field) : event.target.checked ? CHECKED : "");
            }}
          />
          {buttonText(field, value === CHECKED, t)}
        </label>
      ) : (
        <TextEntry field={field} value={value} fillable={fillable} onChange={onChange} />
      )}
      {!fillable && <p className="form-why">{t(notFillableReason(field))}</p>}
    </li>
  );
}

/**
 * What stands beside a button: a radio button is named by its own value, so
 * that the buttons of one group (which share their name) can be told apart;
 * a check box (or a button without a value) says whether it is ticked.
 */
function buttonText(field: FormField, ticked: boolean, t: Translate): string {
  if (field.kind === "radio" && field.exportValue) return field.exportValue;
  return ticked ? t("Отмечено") : t("Не отмечено");
}

/**
 * A text answer: typing changes the draft only; leaving the field reports a
 * changed draft (moving focus through the fields records nothing).
 */
function TextEntry({
  field,
  value,
  fillable,
  onChange,
}: {
  field: FormField;
  value: string;
  fillable: boolean;
  onChange: FormPanelProps["onChange"];
}) {
  const [draft, setDraft] = useState(value);
  const [focused, setFocused] = useState(false);
  useEffect(() => {
    if (!focused) setDraft(value);
  }, [value, focused]);
  const leave = () => {
    setFocused(false);
    if (draft !== value) answer(onChange, field, draft);
  };
  const common = {
    className: "form-input",
    value: draft,
    disabled: !fillable,
    onFocus: () => setFocused(true),
    onBlur: leave,
  };
  if (field.multiline) return <textarea {...common} rows={3} onChange={(event) => setDraft(event.target.value)} />;
  return (
    <input
      {...common}
      type="text"
      onChange={(event) => setDraft(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === "Enter") event.currentTarget.blur();
      }}
    />
  );
}
