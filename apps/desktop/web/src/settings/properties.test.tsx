import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { translator } from "../i18n";
import { PropertiesDialog } from "./PropertiesDialog";
import { mebibytes, pointsToMm, propertyNotes, propertyRows, type PropertiesFacts } from "./properties";
import type { DocumentMeta } from "../engine/wire";

afterEach(cleanup);

const t = translator("ru");
const emptyMeta: DocumentMeta = {
  title: "",
  author: "",
  subject: "",
  keywords: "",
  creator: "",
  producer: "",
  created: "",
  modified: "",
  version: "",
};
const facts = (more: Partial<PropertiesFacts> = {}): PropertiesFacts => ({
  label: "plan.pdf",
  byteLen: 1572864,
  pageCount: 12,
  pageSizePt: { width: 595, height: 842 },
  meta: null,
  hasText: null,
  signatures: 0,
  hasForm: false,
  ...more,
});

describe("property values", () => {
  it.each([
    [595, 210],
    [842, 297],
    [612, 216],
    [1.4172, 0], // just under half a millimetre
    [1.4174, 1], // just over
    [0, 0],
  ])("%f points are %i mm", (points, mm) => {
    expect(pointsToMm(points)).toBe(mm);
  });

  it.each([
    [1572864, "1.5"],
    [0, "0.0"],
    [1048576 * 1.25, "1.3"],
    [52428, "0.0"],
    [52429, "0.1"],
  ])("%i bytes are %s MB", (bytes, shown) => {
    expect(mebibytes(bytes)).toBe(shown);
  });

  it("lists file, pages, page size and size; leaves out the page size when unknown", () => {
    expect(propertyRows(facts(), t)).toEqual([
      { name: "Имя файла", value: "plan.pdf" },
      { name: "Страниц", value: "12" },
      { name: "Размер страницы", value: "210 × 297 мм" },
      { name: "Объём", value: "1.5 МБ" },
    ]);
    expect(propertyRows(facts({ pageSizePt: null }), t).map((row) => row.name)).toEqual([
      "Имя файла",
      "Страниц",
      "Объём",
    ]);
  });

  it("adds the metadata that is not blank, with dates and the version in their own form", () => {
    const meta = {
      ...emptyMeta,
      title: "   ",
      author: "Иванов",
      producer: "pdfTeX",
      created: "D:20240305143000+03'00'",
      modified: "D:2024",
      version: "1.7",
    };
    expect(propertyRows(facts({ meta }), t).slice(4)).toEqual([
      { name: "Автор", value: "Иванов" },
      { name: "Чем сделан PDF", value: "pdfTeX" },
      { name: "Создан", value: "05.03.2024, 14:30" },
      { name: "Изменён", value: "2024" },
      { name: "Версия формата", value: "PDF 1.7" },
    ]);
  });

  it("notes the text layer only when known, then signatures and form fields", () => {
    expect(propertyNotes(facts(), t)).toEqual([]);
    expect(propertyNotes(facts({ hasText: false, signatures: 1, hasForm: true }), t)).toEqual([
      "На этой странице нет текстового слоя — это скан или картинка: искать и выделять текст на ней нечем.",
      "Документ подписан электронной подписью. Любая правка её сломает: подпись заверяет байты файла.",
      "В документе есть заполняемые поля формы — их видно в «Пометках».",
    ]);
    expect(propertyNotes(facts({ hasText: true }), t)).toEqual([
      "Текст на странице настоящий: его можно выделить, скопировать и найти поиском.",
    ]);
  });
});

describe("PropertiesDialog", () => {
  it("is a named dialog with its list, and closes from its button", () => {
    const onClose = vi.fn();
    render(<PropertiesDialog {...facts({ meta: { ...emptyMeta, title: "План" } })} onClose={onClose} />);
    const dialog = document.querySelector<HTMLElement>("[role=dialog]")!;
    expect(document.getElementById(dialog.getAttribute("aria-labelledby")!)?.textContent).toBe("Свойства документа");
    expect(dialog.className).toBe("settings properties");
    expect(dialog.querySelector(".properties-list")?.textContent).toContain("ЗаголовокПлан");
    fireEvent.click(dialog.querySelector("button[aria-label='Закрыть']")!);
    expect(onClose).toHaveBeenCalledOnce();
  });
});
