import { act, cleanup, render } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { PdfEngineError } from "../engine/errors";
import type { RenderedPage } from "../engine/render";
import { LangContext } from "../i18n";
import { documentSummary, flushPromises } from "../testing";
import { RenderQueue } from "../view/pictures/renderQueue";
import { PageGrid } from "./grid/PageGrid";
import { ContactSheet, PageSidebar } from "./PageSidebar";
import { ThumbnailRenderer } from "./thumbnails";

// What the backend answers for a page under a page tree nested too deep to follow.
const BROKEN = "файл повреждён или не является PDF: страница 2 повреждена, её не удаётся прочитать";

/** Three pages of document 1; page 2 (index 1) cannot be drawn. */
function renderer() {
  const made = new ThumbnailRenderer({
    queue: new RenderQueue(2),
    // A clock that stands still: on a busy machine the pump would otherwise
    // hand the rest of its run to a timer the flushed promises do not reach.
    now: () => 0,
    makePicture: (page: RenderedPage) =>
      Promise.resolve({ width: page.width, height: page.height, closed: false, close() {}, drawInto() {} }),
  });
  made.addDocument({
    sourceId: 1,
    renderPage: (index: number) =>
      index === 1
        ? Promise.reject(new PdfEngineError("malformed", BROKEN))
        : Promise.resolve({ width: 10, height: 14, rgba: new Uint8Array(560) }),
  });
  return made;
}

const plan = [0, 1, 2].map((pageIndex) => ({ source: 1, pageIndex, rotationDeg: 0 }));
const documents = new Map([[1, documentSummary(3)]]);

const lists: [string, (r: ThumbnailRenderer) => ReactNode, string][] = [
  ["side column", (r) => <PageSidebar {...listProps(r)} />, ".thumb"],
  ["contact sheet", (r) => <ContactSheet {...listProps(r)} />, ".contact-cell"],
  [
    "page grid",
    (r) => (
      <PageGrid
        plan={plan}
        documents={documents}
        renderer={r}
        selection={new Set()}
        onSelectionChange={() => undefined}
        onReorder={() => undefined}
        pendingSignature={null}
        onPlaceStamp={() => undefined}
        cuts={new Set()}
        onToggleCut={() => undefined}
        onOpenPage={() => undefined}
      />
    ),
    ".cell",
  ],
];

function listProps(r: ThumbnailRenderer) {
  return { plan, documents, renderer: r, current: 0, onSelect: () => undefined, width: 240 };
}

afterEach(cleanup);

describe("a thumbnail of a page that cannot be drawn", () => {
  describe.each(lists)("in the %s", (_, list, item) => {
    it.each([
      [
        "ru",
        "Не удалось показать",
        "Страница 2, не удалось показать: файл повреждён или не является PDF: страница 2 повреждена, её не удаётся прочитать",
        "Не удалось показать страницу: файл повреждён",
      ],
      [
        "en",
        "Could not show",
        "Page 2, could not show: the file is damaged or is not a PDF: page 2 is damaged and cannot be read",
        "Could not show the page: the file is damaged",
      ],
    ])(
      "says so in %s, with the reason in its name and tooltip; the pages drawn say nothing",
      async (lang, said, name, tooltip) => {
        const r = renderer();
        const { container } = render(
          <LangContext.Provider value={lang as "ru" | "en"}>{list(r)}</LangContext.Provider>,
        );
        await act(flushPromises);
        const items = [...container.querySelectorAll<HTMLElement>(item)];
        expect(items).toHaveLength(3);
        const sheets = items.map((element) => element.querySelector(".thumb-sheet")!);
        expect(sheets.map((sheet) => sheet.classList.contains("failed"))).toEqual([false, true, false]);
        expect(sheets[1].querySelector(".thumb-failed")?.textContent).toContain("⚠");
        // The contact sheet's small cells show the mark alone.
        if (item !== ".contact-cell") expect(sheets[1].querySelector(".thumb-failed-word")?.textContent).toBe(said);
        expect(sheets[1].getAttribute("title")).toMatch(new RegExp(`^${tooltip}`));
        expect(items[1].getAttribute("aria-label")).toContain(name);
        expect(items[0].getAttribute("aria-label")).not.toMatch(/удалось|could not/i);
        expect(container.textContent).not.toMatch(/PdfEngineError|malformed/);
      },
    );
  });
});

describe("the renderer's failures", () => {
  it("are remembered, not asked again for the same page, and forgotten when cleared", async () => {
    const r = renderer();
    let asked = 0;
    r.addDocument({
      sourceId: 1,
      renderPage: () => {
        asked += 1;
        return Promise.reject(new PdfEngineError("malformed", BROKEN));
      },
    });
    const told: string[] = [];
    r.subscribeFailures((key) => told.push(key));
    const list = [{ key: "1:1:120", source: 1, pageIndex: 1, width: 120, priority: 0 }];
    r.request(list);
    await flushPromises();
    r.request(list);
    await flushPromises();
    expect([asked, told]).toEqual([1, ["1:1:120"]]);
    expect((r.failure("1:1:120") as PdfEngineError).code).toBe("malformed");
    r.clear();
    expect(r.failure("1:1:120")).toBeUndefined();
    r.request(list);
    await flushPromises();
    expect(asked).toBe(2);
  });

  it("are not a cancelled render's: a page given up is asked again", async () => {
    const r = renderer();
    let asked = 0;
    r.addDocument({
      sourceId: 1,
      renderPage: () => {
        asked += 1;
        return Promise.reject(new PdfEngineError("cancelled", "Операция отменена"));
      },
    });
    const list = [{ key: "1:1:120", source: 1, pageIndex: 1, width: 120, priority: 0 }];
    r.request(list);
    await flushPromises();
    r.request(list);
    await flushPromises();
    expect(asked).toBe(2);
    expect(r.failure("1:1:120")).toBeUndefined();
  });
});
