import { describe, expect, it } from "vitest";
import { engineErrorLine, PdfEngineError } from "../engine/errors";
import { say, translator } from "../i18n";
import { errorLine } from "./context";

describe("errorLine", () => {
  // Panels and the batch word failures through errorLine; the status line's words are engineErrorLine's.
  it.each([
    ["io", "нет такого файла"],
    ["io", ""],
    ["unsupported", ""],
    ["engine_init", ""],
    ["pdfium", ""],
    ["malformed", ""],
    ["cancelled", ""],
  ])("words a %s failure with the message %j as the one line does, in both languages", (code, text) => {
    const failure = new PdfEngineError(code, text);
    for (const lang of ["ru", "en"] as const) {
      const t = translator(lang);
      expect(say(errorLine(failure), t)).toBe(engineErrorLine(failure, undefined, t));
    }
  });
});
