import { describe, expect, it } from "vitest";
import { translator } from "../i18n";
import { describeEngineError, engineErrorLine, NATIVE_LIMITS, PdfEngineError } from "./errors";

describe("PdfEngineError.fromWire", () => {
  const existing = new PdfEngineError("io", "нет файла");
  const thrown = new TypeError("Load failed");

  it.each([
    [
      "the backend's error object",
      { code: "no_such_page", message: "страница 7 не существует (в документе 3)" },
      "no_such_page",
      "страница 7 не существует (в документе 3)",
      undefined,
    ],
    ["an error object whose code is not text", { code: 4, message: "м" }, "4", "м", undefined],
    [
      "the shell's argument refusal",
      "invalid args `docId` for command `render_page`: missing",
      "pdfium",
      "invalid args `docId` for command `render_page`: missing",
      "invalid args `docId` for command `render_page`: missing",
    ],
    ["an exception", thrown, "pdfium", "Load failed", thrown],
    [
      "an object without a text message",
      { code: "io", message: 5 },
      "pdfium",
      '{"code":"io","message":5}',
      { code: "io", message: 5 },
    ],
    ["an object without a code", { message: "м" }, "pdfium", "м", { message: "м" }],
    ["null", null, "pdfium", "null", null],
  ])("turns %s into an engine error", (_, value, code, message, cause) => {
    const error = PdfEngineError.fromWire(value);
    expect(error).toBeInstanceOf(PdfEngineError);
    expect(error).toBeInstanceOf(Error);
    expect(error.name).toBe("PdfEngineError");
    expect([error.code, error.message, error.cause]).toEqual([code, message, cause]);
  });

  it("returns an engine error as it is", () => {
    expect(PdfEngineError.fromWire(existing)).toBe(existing);
  });
});

describe("describeEngineError", () => {
  it.each([
    ["password_required", "Документ защищён паролем. Введите пароль, чтобы открыть его."],
    [
      "malformed",
      "Файл повреждён или не является PDF. Проверьте, что это PDF-файл и что он скачан или скопирован целиком.",
    ],
    [
      "no_transparency",
      "В этой картинке ничего не видно. Похоже, файл пустой: ни росчерка, ни следа чернил в нём нет.",
    ],
    ["cancelled", "Операция отменена"],
    ["engine_init", "Не удалось запустить движок. Сообщение"],
    ["no_such_page", "Страница не найдена"],
    ["io", "Не удалось прочитать файл. Сообщение"],
    ["unsupported", "Так здесь нельзя. Сообщение"],
    ["pdfium", "Ошибка обработки документа. Сообщение"],
    ["something_new", "Ошибка обработки документа. Сообщение"],
  ])("%s reads as one line", (code, line) => {
    expect(engineErrorLine(new PdfEngineError(code, "сообщение"))).toBe(line);
  });

  it.each([
    [
      "unsupported",
      "на странице есть встроенные картинки, заливки или текст, которые программа не может записать заново: правка стёрла бы их",
      "Так здесь нельзя. На странице есть встроенные картинки, заливки или текст, которые программа не может записать заново: правка стёрла бы их",
      "That cannot be done here. The page holds inline pictures, shadings or text that the program cannot write anew: the edit would erase them",
    ],
    // A number an edit cannot take is no damaged file: its message is shown.
    [
      "unsupported",
      "недопустимое число в плане: pages[0].rotationDeg = 45",
      "Так здесь нельзя. Недопустимое число в плане: pages[0].rotationDeg = 45",
      "That cannot be done here. A number the plan cannot hold: pages[0].rotationDeg = 45",
    ],
    [
      "unsupported",
      "размер должен быть больше нуля: width = 0",
      "Так здесь нельзя. Размер должен быть больше нуля: width = 0",
      "That cannot be done here. The size must be greater than zero: width = 0",
    ],
    [
      "io",
      "не удалось открыть файл: нет такого файла или папки",
      "Не удалось прочитать файл. Не удалось открыть файл: нет такого файла или папки",
      "The file could not be read. Could not open the file: no such file or folder",
    ],
    [
      "pdfium",
      "страница 4 повреждена, её не удаётся прочитать",
      "Ошибка обработки документа. Страница 4 повреждена, её не удаётся прочитать",
      "The document could not be processed. Page 4 is damaged and cannot be read",
    ],
  ])("words a backend message under its title as a sentence in the interface's language (%s)", (code, said, ru, en) => {
    const error = new PdfEngineError(code, said);
    expect(engineErrorLine(error, undefined, translator("ru"))).toBe(ru);
    expect(engineErrorLine(error, undefined, translator("en"))).toBe(en);
  });

  it("shows a plain-text refusal under the processing title", () => {
    expect(engineErrorLine("invalid args `plan` for command `apply_plan`: missing field `pages`")).toBe(
      "Ошибка обработки документа. Invalid args `plan` for command `apply_plan`: missing field `pages`",
    );
  });

  it("names the size limit of a limited engine only, and speaks of nothing this system lacks", () => {
    const tooLarge = new PdfEngineError("file_too_large", "");
    const limited = { ...NATIVE_LIMITS, maxFileBytes: 300 * 1048576 + 5 };
    expect(describeEngineError(tooLarge, limited).title).toBe("Файл больше 300 МБ");
    expect(describeEngineError(tooLarge).title).toBe("Файл слишком большой");
    expect(describeEngineError(tooLarge, NATIVE_LIMITS).title).toBe("Файл слишком большой");
    const hints = ["malformed", "file_too_large"].map((code) => describeEngineError(new PdfEngineError(code, "")).hint);
    for (const hint of hints) expect(hint).not.toMatch(/восстановлени|Mac|Windows|Браузер/);
  });

  it("shows the title alone when the message is empty", () => {
    expect(engineErrorLine(new PdfEngineError("io", ""))).toBe("Не удалось прочитать файл");
  });

  it("speaks the interface's language: every title and fixed hint has its English words", () => {
    const en = translator("en");
    const codes = ["password_required", "malformed", "no_transparency", "file_too_large", "cancelled"];
    const more = ["engine_init", "no_such_page", "io", "unsupported", "pdfium"];
    for (const code of [...codes, ...more]) {
      const { title, hint } = describeEngineError(new PdfEngineError(code, "Документ уже закрыт"), undefined, en);
      expect(`${title} ${hint ?? ""}`).not.toMatch(/[А-Яа-яЁё]/);
    }
    // A message the dictionary does not know is shown as it came.
    expect(engineErrorLine(new PdfEngineError("io", "нет такого файла"), undefined, en)).toBe(
      "The file could not be read. Нет такого файла",
    );
    // A system failure the backend words with the file's name: the name stays, the rest is English.
    const full = new PdfEngineError("io", "не удалось сохранить «отчёт.pdf»: на диске не осталось места");
    expect(describeEngineError(full, undefined, en).hint).toBe(
      "Could not save “отчёт.pdf”: there is no space left on the disk",
    );
  });
});
