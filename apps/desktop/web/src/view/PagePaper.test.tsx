import { describe, expect, it } from "vitest";
import { toolById } from "../workspace/tools";
import { paperClassName } from "./PagePaper";

describe("the paper's classes", () => {
  it.each([
    [{ drawn: false }, "page-paper busy readonly"],
    [{ drawn: true, editable: true }, "page-paper"],
    [{ drawn: true, snapshotMode: true }, "page-paper readonly drawing"],
    [{ drawn: true, editable: true, pendingSignature: 0 }, "page-paper placing"],
    [{ drawn: true, editable: true, tool: toolById("highlight") }, "page-paper drawing tool-active"],
    [{ drawn: true, editable: true, tool: toolById("draw") }, "page-paper drawing tool-active"],
    [{ drawn: true, editable: true, tool: toolById("text") }, "page-paper tool-active typing"],
    // A tool left on while the page is not editable changes nothing on it.
    [{ drawn: true, tool: toolById("text") }, "page-paper readonly"],
  ])("%o: %s", (modes, classes) => {
    expect(paperClassName(modes)).toBe(classes);
  });
});
