import { describe, expect, it } from "vitest";
import { EN } from "./dictionary";

const placeholders = (text: string) => [...new Set(text.match(/\{[A-Za-z0-9_]+\}/g) ?? [])].sort();

describe("English dictionary", () => {
  const entries = Object.entries(EN);

  it("holds every text of the interface", () => {
    expect(entries.length).toBeGreaterThanOrEqual(436);
    expect(EN["Просмотр"]).toBe("View");
    expect(
      EN[
        "Записок и выносок пока нет. Выноска пишет замечание рядом с местом и показывает на него стрелкой; записка прячет текст за значком на полях."
      ],
    ).toBeTruthy();
  });

  it("each English value keeps exactly its key's placeholders", () => {
    const broken = entries
      .filter(([ru, en]) => placeholders(ru).join() !== placeholders(en).join())
      .map(([ru, en]) => `${JSON.stringify(ru)} → ${JSON.stringify(en)}`);
    expect(broken).toEqual([]);
  });

  it("every value is English: not empty, no Cyrillic left, edges kept", () => {
    const broken = entries
      .filter(
        ([ru, en]) =>
          en.trim() === "" || /[А-Яа-яЁё]/.test(en) || ru.startsWith(" ") !== en.startsWith(" ") || en.trimEnd() !== en,
      )
      .map(([ru, en]) => `${JSON.stringify(ru)} → ${JSON.stringify(en)}`);
    expect(broken).toEqual([]);
  });
});
