import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { QUIET_MS } from "../view/useQuietReport";
import type { CommandTools } from "../frame/commands";
import { translator } from "../i18n";
import { createFakeEngine, documentInfo, flushPromises, resetEngineCaches } from "../testing";
import { goToPage, viewShowsPage } from "../workspace/navigation";
import { setModeAction, type Mode } from "../workspace/state";
import { input, testTab } from "../testing/testTab";
import { WorkspaceContext } from "../workspace/useWorkspace";
import { ReadingView } from "./ReadingView";
import { Workspace } from "./Workspace";

// Each drawing of a mounted page draws its stamps: those calls count the drawings of each page.
const drawn: number[] = [];
vi.mock("../signatures/useSignatures", async (original) => ({
  ...(await original<typeof import("../signatures/useSignatures")>()),
  PageStamps: ({ context }: { context: { index: number } }) => (drawn.push(context.index), null),
}));

// A view 1000 x 800 px; jsdom draws nothing.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(1000);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(800);
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  resetEngineCaches();
});

async function readingView(mode: Mode) {
  const tab = testTab();
  await tab.tab.openInput(input("/long-20.pdf"), "replace");
  tab.tab.store.dispatch(setModeAction, mode);
  const tools: CommandTools = { ws: tab.tab, t: translator("ru"), services: {} };
  const view = render(
    <WorkspaceContext.Provider value={tab.tab}>
      <ReadingView tools={tools} />
    </WorkspaceContext.Provider>,
  );
  const scroller = view.container.querySelector<HTMLElement>(".page-scroll")!;
  const mounted = () =>
    [...view.container.querySelectorAll<HTMLElement>(".page-cell")].map((cell) => Number(cell.dataset.page) - 1);
  return { ...tab, view, scroller, mounted };
}

type View = Awaited<ReturnType<typeof readingView>>;

/** The offset of a page's top in the view (as laid out): the cell's in its slot's, in its group's. */
const pageTop = (view: View, position: number) => {
  const cell = view.scroller.querySelector<HTMLElement>(`.page-cell[data-page="${position + 1}"]`)!;
  const slot = cell.parentElement!;
  return [cell, slot, slot.parentElement!].reduce((top, box) => top + parseFloat(box.style.top), 0);
};

describe("the reading view draws again only what changes", () => {
  it.each<[string, Mode, (view: View) => void]>([
    ["the view reports the next page", "reader", (v) => v.tab.store.dispatch(viewShowsPage, 1)],
    [
      "the reader scrolls by one page",
      "reader",
      (v) => {
        v.scroller.scrollTop = pageTop(v, 1);
        fireEvent.scroll(v.scroller);
      },
    ],
    ["the page field names the next page", "reader", (v) => v.tab.store.dispatch(goToPage, 1)],
    ["the next page is named while marking", "annotate", (v) => v.tab.store.dispatch(goToPage, 1)],
  ])("%s: no page that stays mounted is drawn again (%s mode)", async (_case, mode, turn) => {
    const view = await readingView(mode);
    const before = view.mounted();
    expect(before.length).toBeGreaterThan(1);
    drawn.length = 0;
    act(() => turn(view));
    expect(view.tab.store.get().current).toBe(1);
    const stayed = view.mounted().filter((page) => before.includes(page));
    expect(stayed.length).toBeGreaterThan(0);
    expect(drawn.filter((page) => stayed.includes(page))).toEqual([]);
  });
});

describe("the whole tab", () => {
  it("a page typed into the page field draws no page again that stays mounted", async () => {
    const fake = createFakeEngine();
    fake.invoke.answer("open_document", ({ path }) => documentInfo(1, 20, path.slice(1)));
    fake.invoke.answer("close_document", true);
    fake.invoke.answer("page_text", []).answer("page_links", []);
    for (const command of [
      "form_fields",
      "document_signatures",
      "document_outline",
      "document_fonts",
      "list_system_fonts",
    ] as const) {
      fake.invoke.answer(command, [] as never);
    }
    const view = render(<Workspace engine={fake.engine} active droppedPaths={["/report.pdf"]} />);
    await act(() => flushPromises(60));
    const scroller = view.container.querySelector<HTMLElement>(".page-scroll")!;
    const mounted = () =>
      [...scroller.querySelectorAll<HTMLElement>(".page-cell")].map((cell) => Number(cell.dataset.page) - 1);
    const before = mounted();
    expect(before.length).toBeGreaterThan(1);
    drawn.length = 0;
    const field = screen.getByLabelText<HTMLInputElement>("Номер страницы");
    act(() => field.focus());
    fireEvent.change(field, { target: { value: "2" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(field.value).toBe("2");
    const stayed = mounted().filter((page) => before.includes(page));
    expect(stayed.length).toBeGreaterThan(0);
    expect(drawn.filter((page) => stayed.includes(page))).toEqual([]);
  });
});

describe("the offset the view remembers", () => {
  it("is kept for the documents it was read against: one read before the tab holds others is dropped", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      const view = await readingView("reader");
      const offset = pageTop(view, 1);
      act(() => {
        view.scroller.scrollTop = offset;
        fireEvent.scroll(view.scroller);
      });
      // Other documents come in while the offset waits for scrolling to pause.
      await act(() => view.tab.openInput(input("/other-12.pdf"), "replace"));
      await act(async () => {
        vi.advanceTimersByTime(QUIET_MS * 2);
        await flushPromises();
      });
      expect(view.tab.store.get().scrollMemo).toBeNull();

      // An offset read in the documents held now is kept.
      const now = 1000;
      act(() => {
        view.scroller.scrollTop = now;
        fireEvent.scroll(view.scroller);
        vi.advanceTimersByTime(QUIET_MS * 2);
      });
      expect(view.tab.store.get().scrollMemo).toBe(now);
    } finally {
      vi.useRealTimers();
    }
  });
});
