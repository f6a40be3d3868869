import { describe, expect, it } from "vitest";
import { backendMessage } from "./backendMessage";
import { BACKEND_MESSAGES_EN, BACKEND_REASONS_EN, BACKEND_SHAPES_EN } from "./backendTexts";
import { EN } from "./dictionary";
import { say } from "./message";
import { translator } from "./translator";

const en = translator("en");
const ru = translator("ru");

describe("backend messages", () => {
  it.each([
    [
      "не удалось сохранить «отчёт: итог.pdf»: на диске не осталось места",
      "could not save “отчёт: итог.pdf”: there is no space left on the disk",
    ],
    [
      "не удалось сохранить «out.pdf»: диск открыт только для чтения",
      "could not save “out.pdf”: the disk is read-only",
    ],
    ["не удалось открыть файл: нет такого файла или папки", "could not open the file: no such file or folder"],
    // A reason the page does not know stays as the backend said it, inside the translated shape.
    ["не удалось сохранить «a.pdf»: системная ошибка 140", "could not save “a.pdf”: системная ошибка 140"],
    ["файл пустой", "the file is empty"],
    // A message in a message: the document layer's reason behind its prefix, a number inside the reason.
    [
      "файл повреждён или не является PDF: на странице нет объекта 12 (всего 9)",
      "the file is damaged or is not a PDF: the page has no object 12 (it has 9)",
    ],
    ["страница 7 не существует (в документе 3)", "page 7 does not exist (the document has 3)"],
    // Refusals of what was asked, worded alone.
    ["документ 3 уже закрыт", "document 3 is already closed"],
    ["недопустимый ключ подписи", "a signature key that is not allowed"],
    [
      "не удалось убрать из файла текст под замазкой на странице 2: он лежит во вложенном объекте, который не удалось прочитать",
      "the text under the redaction on page 2 could not be taken out of the file: it lies inside a nested object that could not be read",
    ],
    [
      "fills[0].value: в тексте есть знак U+0000, его нельзя записать в документ",
      "fills[0].value: the text holds the character U+0000, which cannot be written into the document",
    ],
    ["в шрифте «Liberation Serif» нет знаков: ж, ё", "the font “Liberation Serif” lacks the characters: ж, ё"],
    [
      "картинка не разобрана: данные повреждены (bad huffman code)",
      "the picture could not be read: the data is damaged (bad huffman code)",
    ],
    ["ошибка PDFium: saving the document (file error)", "the PDF engine failed: saving the document (file error)"],
    ["ошибка PDFium: страница 3 рисуется дольше 10 с", "the PDF engine failed: page 3 takes longer than 10 s to draw"],
    ["системная ошибка 140", "системная ошибка 140"],
    [
      "шрифт нельзя встроить в PDF (контуры CFF2 повреждены: глифы шрифта разворачиваются слишком долго); выберите другой шрифт",
      "the font cannot be embedded in a PDF (the CFF2 outlines are damaged: the font's glyphs take too long to unfold); choose another font",
    ],
  ])("%s", (said, english) => {
    expect(say(backendMessage(said), en)).toBe(english);
    expect(say(backendMessage(said), ru)).toBe(said);
  });

  it("names no engine in the words the program writes itself", () => {
    // The engine's name stays only where the backend's fixed texts carry it, never in the English.
    const english = [BACKEND_SHAPES_EN, BACKEND_REASONS_EN, BACKEND_MESSAGES_EN].flatMap((table) =>
      Object.values(table),
    );
    expect(english.filter((text) => /PDFium|FreeType/.test(text))).toEqual([]);
  });

  it("every shape, reason and message is in the English dictionary", () => {
    const texts = [BACKEND_SHAPES_EN, BACKEND_REASONS_EN, BACKEND_MESSAGES_EN].flatMap((table) => Object.keys(table));
    for (const text of texts) expect(EN[text], text).toBeTruthy();
  });
});
