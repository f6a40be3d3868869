import { describe, expect, it } from "vitest";
import { fileSize } from "./fileSize";
import { say } from "./message";
import { translator } from "./translator";

describe("fileSize", () => {
  it.each([
    [0, "0 байт", "0 bytes"],
    [850, "850 байт", "850 bytes"],
    [1024, "1 КБ", "1 KB"],
    [3900, "4 КБ", "4 KB"],
    [523_000, "511 КБ", "511 KB"],
    [1_048_300, "1.0 МБ", "1.0 MB"],
    [1_572_864, "1.5 МБ", "1.5 MB"],
  ])("%i bytes read %s and %s", (bytes, ru, en) => {
    expect(say(fileSize(bytes), translator("ru"))).toBe(ru);
    expect(say(fileSize(bytes), translator("en"))).toBe(en);
  });
});
