import { describe, expect, it } from "vitest";
import { backendMessage } from "./backendMessage";
import { BACKEND_REASONS_EN, BACKEND_SHAPES_EN } from "./backendTexts";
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
    ["файл пустой", "файл пустой"],
  ])("%s", (said, english) => {
    expect(say(backendMessage(said), en)).toBe(english);
    expect(say(backendMessage(said), ru)).toBe(said);
  });

  it("every shape and reason is in the English dictionary", () => {
    for (const text of [...Object.keys(BACKEND_SHAPES_EN), ...Object.keys(BACKEND_REASONS_EN)])
      expect(EN[text], text).toBeTruthy();
  });
});
