import { describe, expect, it, vi } from "vitest";
import { cachedFontLoader, debouncedCheck } from "./fontCache";
import {
  countReplacement,
  cyrillicFonts,
  fontLabel,
  missingInFont,
  readNumberField,
  shownBox,
  unshownBox,
} from "./inspectorModel";

const t = (s: string) => s;
const fonts = [
  { path: "/a.ttf", name: "DejaVu Sans", style: "Bold", cyrillic: true },
  { path: "/b.ttf", name: "Latin Only", cyrillic: false },
];

describe("fonts and letters", () => {
  it("lists only Cyrillic fonts for a Cyrillic text and labels the others", () => {
    expect(cyrillicFonts(fonts, "abc Ж").map((f) => f.path)).toEqual(["/a.ttf"]);
    expect(cyrillicFonts(fonts, "abc").map((f) => fontLabel(f, t))).toEqual([
      "DejaVu Sans Bold",
      "Latin Only — без кириллицы",
    ]);
  });

  it.each([
    [
      "",
      [
        "Both",
        "Latin Only — без кириллицы",
        "Cyrillic Only — без латиницы",
        "Arabic — ни латиницы, ни кириллицы",
        "Unknown",
      ],
    ],
    ["Hello A", ["Both", "Latin Only — без кириллицы", "Unknown"]],
    ["Привет", ["Both", "Cyrillic Only — без латиницы", "Unknown"]],
    ["Привет A", ["Both", "Unknown"]],
    [
      "123 ☺",
      [
        "Both",
        "Latin Only — без кириллицы",
        "Cyrillic Only — без латиницы",
        "Arabic — ни латиницы, ни кириллицы",
        "Unknown",
      ],
    ],
  ])("for the text %j lists the fonts that have its alphabets, each tagged by what it lacks", (text, shown) => {
    const all = [
      { path: "/1", name: "Both", cyrillic: true, latin: true },
      { path: "/2", name: "Latin Only", cyrillic: false, latin: true },
      { path: "/3", name: "Cyrillic Only", cyrillic: true, latin: false },
      { path: "/4", name: "Arabic", cyrillic: false, latin: false },
      { path: "/5", name: "Unknown", cyrillic: true },
    ];
    expect(cyrillicFonts(all, text).map((f) => fontLabel(f, t))).toEqual(shown);
  });

  it("finds the letters a document font never drew, spaces never count", () => {
    const repertoire = { Helvetica: "Helo" };
    expect(missingInFont("Hello мир мир", "Helvetica", repertoire)).toEqual(["м", "и", "р"]);
    expect(missingInFont("xyz", "Times", repertoire)).toEqual([]);
    expect(missingInFont("xyz", undefined, repertoire)).toEqual([]);
    expect(countReplacement("a\uFFFDb\uFFFD")).toBe(2);
  });
});

describe("number fields", () => {
  it.each([
    ["12,5", 10, 0.1, 12.5],
    ["0.05", 10, 0.1, null],
    ["10.004", 10, undefined, null],
    ["abc", 10, undefined, null],
    ["", 10, undefined, null],
    ["-3", 10, undefined, -3],
  ])("reads %s (shown %d, minimum %s) as %s", (text, current, min, expected) => {
    expect(readNumberField(text, current, min)).toBe(expected);
  });
});

describe("geometry fields speak of the page as shown", () => {
  it.each([0, 90, 180, 270])("round trips at %d degrees", (rotationDeg) => {
    const page = { widthPt: 595, heightPt: 842, rotationDeg };
    const box = { x: 10, y: 20, width: 30, height: 40 };
    expect(unshownBox(shownBox(box, page), page)).toEqual(box);
  });

  it("shows a box at 90 degrees with its sides swapped", () => {
    expect(shownBox({ x: 10, y: 20, width: 30, height: 40 }, { widthPt: 595, heightPt: 842, rotationDeg: 90 })).toEqual(
      { x: 20, y: 555, width: 40, height: 30 },
    );
  });
});

describe("fonts are loaded once per path", () => {
  it("keeps a loaded font and tries a failed one again", async () => {
    const load = vi.fn(async (path: string) => {
      if (path === "/bad") throw new Error("no");
      return { name: path, bytes: [1] };
    });
    const get = cachedFontLoader(load as never);
    await get("/a");
    await get("/a");
    await expect(get("/bad")).rejects.toThrow();
    await expect(get("/bad")).rejects.toThrow();
    expect(load.mock.calls.map((c) => c[0])).toEqual(["/a", "/bad", "/bad"]);
  });

  it("checks once after typing rests and drops stale answers", async () => {
    vi.useFakeTimers();
    const check = vi.fn(async (text: string) => text.toUpperCase());
    const results: (string | null)[] = [];
    const d = debouncedCheck(check, (r) => results.push(r), 200);
    d.request("a");
    d.request("ab");
    d.request("abc");
    await vi.advanceTimersByTimeAsync(250);
    expect(check).toHaveBeenCalledTimes(1);
    expect(results).toEqual(["ABC"]);
    vi.useRealTimers();
  });
});
