import { describe, expect, it } from "vitest";
import { say, translator } from "../i18n";
import { errorLine, refusalLine } from "./context";

const REGENERATION =
  "на странице есть встроенные картинки, заливки или текст, которые программа не может записать заново: правка стёрла бы их";

// A line kept in the tab is worded when shown, so a change of language reaches it whole.
describe("a failure's line", () => {
  it.each([
    [
      "a refused edit",
      refusalLine({ code: "unsupported", message: REGENERATION }),
      "Правка не применена: на странице есть встроенные картинки, заливки или текст, которые программа не может записать заново: правка стёрла бы их",
      "The edit was not applied: the page holds inline pictures, shadings or text that the program cannot write anew: the edit would erase them",
    ],
    [
      "an edit of a closed document",
      refusalLine({ code: "unsupported", message: "документ 3 уже закрыт" }),
      "Правка не применена: документ 3 уже закрыт",
      "The edit was not applied: document 3 is already closed",
    ],
    [
      "an edit the engine failed",
      refusalLine({ code: "pdfium", message: "ошибка PDFium: regenerating the page (unknown error)" }),
      "Ошибка обработки документа. Ошибка PDFium: regenerating the page (unknown error)",
      "The document could not be processed. The PDF engine failed: regenerating the page (unknown error)",
    ],
    [
      "a refusal with the document layer's reason",
      refusalLine({ code: "malformed", message: "файл повреждён или не является PDF: на странице нет объекта 12" }),
      "Правка не применена: на странице нет объекта 12",
      "The edit was not applied: the page has no object 12",
    ],
    [
      "a failed save",
      errorLine({ code: "io", message: "не удалось сохранить «итог.pdf»: диск открыт только для чтения" }),
      "Не удалось прочитать файл. Не удалось сохранить «итог.pdf»: диск открыт только для чтения",
      "The file could not be read. Could not save “итог.pdf”: the disk is read-only",
    ],
    [
      "a title taken from the backend's message",
      errorLine({ code: "no_ink", message: "на снимке не найдено чернил: слишком светлый, пустой или не в фокусе" }),
      "На снимке не найдено чернил: слишком светлый, пустой или не в фокусе",
      "No ink found in the photo: it is too light, blank or out of focus",
    ],
  ])("%s reads as sentences in either language", (_, line, ru, en) => {
    expect(say(line, translator("ru"))).toBe(ru);
    expect(say(line, translator("en"))).toBe(en);
  });
});
