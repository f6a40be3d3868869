import { describe, expect, it } from "vitest";
import { fill, plural, translator } from ".";

describe("plural", () => {
  it.each([
    [0, "файлов"],
    [1, "файл"],
    [2, "файла"],
    [4, "файла"],
    [5, "файлов"],
    [10, "файлов"],
    [11, "файлов"],
    [12, "файлов"],
    [14, "файлов"],
    [19, "файлов"],
    [21, "файл"],
    [22, "файла"],
    [25, "файлов"],
    [101, "файл"],
    [111, "файлов"],
    [112, "файлов"],
    [122, "файла"],
    [1001, "файл"],
    [-1, "файл"],
    [-3, "файла"],
    [1.5, "файла"],
    [Number.NaN, "файлов"],
    [Number.POSITIVE_INFINITY, "файлов"],
  ])("%d %s", (n, form) => {
    expect(plural(n, "файл", "файла", "файлов")).toBe(form);
  });

  // Every counted text of the interface, as its three Russian forms.
  const counted: ReadonlyArray<readonly [string, string, string]> = [
    ["Сохранить {files} файл", "Сохранить {files} файла", "Сохранить {files} файлов"],
    [
      "Сохранён {files} файл: {pages} стр., {size}, за {ms} мс",
      "Сохранено {files} файла: {pages} стр., {size}, за {ms} мс",
      "Сохранено {files} файлов: {pages} стр., {size}, за {ms} мс",
    ],
    [
      "Готово: {files} файл в архиве, {size}, за {ms} мс",
      "Готово: {files} файла в архиве, {size}, за {ms} мс",
      "Готово: {files} файлов в архиве, {size}, за {ms} мс",
    ],
    ["{n} файл", "{n} файла", "{n} файлов"],
    ["файл", "файла", "файлов"],
  ];

  it.each(counted)("every form of %j is in the English dictionary", (...forms) => {
    const en = translator("en");
    for (const form of forms) expect(en(form), form).not.toBe(form);
  });

  it("counted texts agree with their number in Russian and read the same in English", () => {
    const [one, few, many] = counted[0];
    const shown = (lang: "ru" | "en", files: number) =>
      fill(translator(lang)(plural(files, one, few, many)), { files });
    expect([2, 5, 21, 11, 112].map((n) => shown("ru", n))).toEqual([
      "Сохранить 2 файла",
      "Сохранить 5 файлов",
      "Сохранить 21 файл",
      "Сохранить 11 файлов",
      "Сохранить 112 файлов",
    ]);
    expect([2, 5, 21].map((n) => shown("en", n))).toEqual(["Save 2 files", "Save 5 files", "Save 21 files"]);
  });
});
