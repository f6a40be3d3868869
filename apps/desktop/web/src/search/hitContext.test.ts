import { describe, expect, it } from "vitest";
import { hitRow, ROW_LEAD, withoutUnnamed } from "./hitContext";

// A context as the engine makes it: 40 characters either side of the match,
// an ellipsis where it cut, white space collapsed.
const LONG = "…nonsense like Huardest gefburn? Kjift not at all! A blind text like this gives you information…";

describe("a hit's row", () => {
  it.each([
    // [context, query, matchCase, before, match, after]
    ["information about the font", "about", false, "information ", "about", " the font"],
    ["Hello, here is some text", "hello", false, "", "Hello", ", here is some text"],
    ["Hello, here is some text", "hello", true, "", "", "Hello, here is some text"],
    ["foo bar", "foo   bar", false, "", "foo bar", ""],
    ["nothing like it", "absent", false, "", "", "nothing like it"],
    ["anything", "   ", false, "", "", "anything"],
  ])("%j searched for %j (case %s)", (context, query, matchCase, before, match, after) => {
    expect(hitRow(context, query, matchCase)).toEqual({ before, match, after });
  });

  it("keeps only the words just before a match far into its context, so the match shows in the row", () => {
    const row = hitRow(LONG, "blind", false);
    expect(row.match).toBe("blind");
    expect(row.before.startsWith("…")).toBe(true);
    expect(row.before.length).toBeLessThanOrEqual(ROW_LEAD + 1);
    expect(LONG.includes(row.before.slice(1) + "blind")).toBe(true);
    expect(row.before).toBe("…at all! A ");
    expect(row.after).toBe(" text like this gives you information…");
  });

  it("of two occurrences takes the one where the engine put the match: 40 characters after its ellipsis", () => {
    const context = "…" + "the text " + "x".repeat(31) + "the end of it all and more words here to fill…";
    const row = hitRow(context, "the", false);
    expect(context.indexOf(row.match + row.after)).toBe(41);
  });

  it("near a page's end takes the occurrence 40 characters before the trailing cut", () => {
    const context = "the start " + "y".repeat(30) + "the" + " ".repeat(0) + "z".repeat(40) + "…";
    const row = hitRow(context, "the", false);
    expect(context.lastIndexOf(row.match + row.after)).toBe(40);
  });

  it.each([
    ["Total \uFFFD\uFFFD\uFFFD sales", "Total … sales"],
    ["\uFFFD \uFFFD \uFFFD sales", "… sales"],
    ["…\uFFFD\uFFFDsales", "…sales"],
    ["plain text", "plain text"],
  ])("shows glyphs the file names no letter for as one ellipsis: %j", (context, shown) => {
    expect(withoutUnnamed(context)).toBe(shown);
  });

  it("marks the match in a context with unnamed glyphs and shows none of them", () => {
    const row = hitRow("\uFFFD\uFFFD Net sales \uFFFD\uFFFD rose", "sales", false);
    expect(row).toEqual({ before: "… Net ", match: "sales", after: " … rose" });
  });
});
