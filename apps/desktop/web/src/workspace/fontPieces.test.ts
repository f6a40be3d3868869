import { describe, expect, it } from "vitest";
import { deferred } from "../testing";
import { byCodePoints, FONT_PIECE_PAGES, joinDocumentFonts, joinRepertoires, readInPieces } from "./fontPieces";

describe("edit mode's font lists read in pieces", () => {
  it("joins each font's characters once, ascending by code point as one reading answers them", () => {
    // U+1F600 sorts after U+FF01 by code point, though its UTF-16 starts lower.
    expect(joinRepertoires({ B: "ca", "": "😀" }, { B: " b", A: "！", "": "z😀" })).toEqual({
      "": "z😀",
      A: "！",
      B: " abc",
    });
    expect(Object.keys(joinRepertoires({ "😀x": "", "！x": "" }, { b: "" }))).toEqual(["b", "！x", "😀x"]);
  });

  it("keeps each font name once as first met, ascending by name", () => {
    const joined = joinDocumentFonts(
      [
        { name: "Times", embedded: true },
        { name: "Arial", embedded: false },
      ],
      [
        { name: "Times", embedded: false },
        { name: "😀", embedded: true },
        { name: "！", embedded: true },
      ],
    );
    expect(joined).toEqual([
      { name: "Arial", embedded: false },
      { name: "Times", embedded: true },
      { name: "！", embedded: true },
      { name: "😀", embedded: true },
    ]);
    expect(byCodePoints("ab", "a")).toBeGreaterThan(0);
    expect(byCodePoints("a", "a")).toBe(0);
  });

  it("asks one piece at a time, each after the last answered, and stops once the reading is no longer wanted", async () => {
    const asked: Array<[number, number]> = [];
    const answers: Array<ReturnType<typeof deferred<string>>> = [];
    let wanted = true;
    const reading = readInPieces(
      2 * FONT_PIECE_PAGES + 1,
      (count, first) => {
        asked.push([count, first]);
        const answer = deferred<string>();
        answers.push(answer);
        return answer.promise;
      },
      (sofar, piece) => sofar + piece,
      "",
      () => wanted,
    );
    expect(asked).toEqual([[FONT_PIECE_PAGES, 0]]);
    answers[0].resolve("a");
    await Promise.resolve();
    await Promise.resolve();
    expect(asked).toEqual([
      [FONT_PIECE_PAGES, 0],
      [FONT_PIECE_PAGES, FONT_PIECE_PAGES],
    ]);
    answers[1].resolve("b");
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(asked.at(-1)).toEqual([1, 2 * FONT_PIECE_PAGES]);
    answers[2].resolve("c");
    await expect(reading).resolves.toBe("abc");

    const dropped = readInPieces(
      4,
      async () => "x",
      (a, b) => a + b,
      "",
      () => wanted,
    );
    wanted = false;
    await expect(dropped).resolves.toBeNull();
  });
});
