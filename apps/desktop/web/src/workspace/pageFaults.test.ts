import { describe, expect, it } from "vitest";
import { say, translator } from "../i18n";
import { pageNotDrawn } from "./pageFaults";
import { initialWorkspaceState, type WorkspaceState } from "./state";

// Two documents in one plan: a page of the second one cannot be drawn.
function twoDocuments(): WorkspaceState {
  const state = initialWorkspaceState();
  const summary = (label: string) => ({ label, byteLen: 1, pageCount: 3, pages: [], hasForm: false });
  return {
    ...state,
    documents: new Map([
      [1, summary("first.pdf")],
      [2, summary("rewritten.pdf")],
    ]),
    lists: {
      ...state.lists,
      pages: [
        { key: 1, source: 1, pageIndex: 0, rotationDeg: 0 },
        { key: 2, source: 2, pageIndex: 2, rotationDeg: 0 },
      ],
    },
  } as WorkspaceState;
}

describe("a page that cannot be drawn", () => {
  it.each([
    [
      "ru",
      "«rewritten.pdf»: не удалось показать страницу 3 — не удалось открыть файл: файл «rewritten.pdf» изменила другая программа, пока он был открыт: закройте вкладку и откройте файл заново",
    ],
    [
      "en",
      "“rewritten.pdf”: could not show page 3 — could not open the file: another program changed “rewritten.pdf” while it was open: close the tab and open the file again",
    ],
  ] as const)("names its page and file in the status line (%s)", (lang, shown) => {
    const error =
      "PdfEngineError: не удалось открыть файл: файл «rewritten.pdf» изменила другая программа, пока он был открыт: закройте вкладку и откройте файл заново";
    const state = pageNotDrawn(twoDocuments(), { page: 1, error });
    expect(say(state.error, translator(lang))).toBe(shown);
  });

  it("leaves the state alone for a position outside the plan", () => {
    const state = twoDocuments();
    expect(pageNotDrawn(state, { page: 5, error: "PdfEngineError: x" })).toBe(state);
  });
});
