// What the document properties dialog lists, computed apart from its look.
import type { DocumentMeta } from "../engine/wire";
import { fileSize, say, type Translate } from "../i18n";
import { formatPdfDate } from "./pdfDate";

export interface PropertiesFacts {
  label: string;
  byteLen: number;
  pageCount: number;
  pageSizePt: { width: number; height: number } | null;
  meta: DocumentMeta | null;
  hasText: boolean | null;
  signatures: number;
  /** The document has form fields (their number is not needed). */
  hasForm: boolean;
}

export interface PropertyRow {
  name: string;
  value: string;
}

/** Points to whole millimetres, halves rounded up. */
export function pointsToMm(points: number): number {
  return Math.floor((points * 25.4) / 72 + 0.5);
}

/** Bytes as mebibytes with one decimal: 1572864 reads "1.5". */
export function mebibytes(byteLen: number): string {
  return (byteLen / 1048576).toFixed(1);
}

/** The name–value rows, names translated; units stay Russian in both languages. */
export function propertyRows(facts: PropertiesFacts, t: Translate): PropertyRow[] {
  const rows: PropertyRow[] = [
    { name: t("Имя файла"), value: facts.label },
    { name: t("Страниц"), value: String(facts.pageCount) },
  ];
  if (facts.pageSizePt) {
    const { width, height } = facts.pageSizePt;
    rows.push({ name: t("Размер страницы"), value: `${pointsToMm(width)} × ${pointsToMm(height)} ${t("мм")}` });
  }
  rows.push({ name: t("Объём"), value: say(fileSize(facts.byteLen), t) });

  const meta = facts.meta;
  if (meta) {
    const add = (name: string, text: string, shown: (text: string) => string = (value) => value) => {
      if (text.trim() !== "") rows.push({ name, value: shown(text) });
    };
    add(t("Заголовок"), meta.title);
    add(t("Автор"), meta.author);
    add(t("Тема"), meta.subject);
    add(t("Ключевые слова"), meta.keywords);
    add(t("В чём создан"), meta.creator);
    add(t("Чем сделан PDF"), meta.producer);
    add(t("Создан"), meta.created, formatPdfDate);
    add(t("Изменён"), meta.modified, formatPdfDate);
    add(t("Версия формата"), meta.version, (version) => `PDF ${version}`);
  }
  return rows;
}

/** The notes under the list: the text layer, signatures, form fields. */
export function propertyNotes(facts: PropertiesFacts, t: Translate): string[] {
  const notes: string[] = [];
  if (facts.hasText === false) {
    notes.push(
      t("На этой странице нет текстового слоя — это скан или картинка: искать и выделять текст на ней нечем."),
    );
  } else if (facts.hasText === true) {
    notes.push(t("Текст на странице настоящий: его можно выделить, скопировать и найти поиском."));
  }
  if (facts.signatures > 0) {
    notes.push(t("Документ подписан электронной подписью. Любая правка её сломает: подпись заверяет байты файла."));
  }
  if (facts.hasForm) notes.push(t("В документе есть заполняемые поля формы — их видно в «Пометках»."));
  return notes;
}
