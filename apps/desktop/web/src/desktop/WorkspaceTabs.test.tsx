import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { WorkspaceFrameProps } from "../tab/Workspace";
import { WorkspaceTabs, type WorkspaceTabsProps } from "./WorkspaceTabs";

// Each tab's workspace is stood in for by its properties, so the test plays
// the workspace: it reports titles, unsaved work and save functions.
const tabs = new Map<string, WorkspaceFrameProps>();
vi.mock("../tab/Workspace", () => ({
  Workspace: (props: WorkspaceFrameProps) => {
    const key = (props.droppedPaths ?? ["empty"]).join("+");
    tabs.set(key, props);
    return (
      <div data-testid={`tab ${key}`}>
        {props.tabsSlot}
        {props.droppedPaths && <div className="page-scroll" tabIndex={0} data-testid={`view ${key}`} />}
        {props.active ? "active" : "hidden"}
      </div>
    );
  },
}));

afterEach(() => {
  cleanup();
  tabs.clear();
});

function setup(changes: Partial<WorkspaceTabsProps> = {}) {
  const props: WorkspaceTabsProps = {
    droppedPaths: null,
    droppedTogether: false,
    onDroppedHandled: vi.fn(),
    onTitleChange: vi.fn(),
    onDirtyChange: vi.fn(),
    onCloseGuardChange: vi.fn(),
    ...changes,
  };
  const view = render(<WorkspaceTabs {...props} />);
  const guard = () =>
    (props.onCloseGuardChange as ReturnType<typeof vi.fn>).mock.calls.at(-1)![0] as () => Promise<boolean>;
  return { props, view, guard };
}

const names = () => screen.getAllByRole("tab").map((tab) => tab.querySelector(".tab-name")!.textContent);
const tab = (key: string) => tabs.get(key)!;
const report = (key: string, title: string, dirty: boolean, save?: () => Promise<boolean>) =>
  act(() => {
    tab(key).onTitleChange?.(title);
    tab(key).onDirtyChange?.(dirty);
    if (save) tab(key).onSaveChange?.(save);
  });
const answer = (label: string) => act(() => fireEvent.click(screen.getByRole("button", { name: label })));

describe("the tab strip", () => {
  it("files from the desktop replace the empty tab; titles name the tabs and reach the window", () => {
    const { props, view } = setup();
    expect(names()).toEqual(["Новая вкладка"]);
    view.rerender(<WorkspaceTabs {...props} droppedPaths={["/a.pdf", "/b.pdf"]} />);
    expect(props.onDroppedHandled).toHaveBeenCalledTimes(1);
    expect([...tabs.keys()]).toContain("/a.pdf");
    report("/a.pdf", "• a.pdf — TavorinPDF", false);
    report("/b.pdf", "b.pdf — TavorinPDF", false);
    // Only the active tab's title reaches the window.
    expect(names()).toEqual(["a.pdf", "b.pdf"]);
    expect(props.onTitleChange).toHaveBeenLastCalledWith("• a.pdf — TavorinPDF");
    expect(screen.getByRole("tab", { selected: true }).textContent).toContain("a.pdf");
  });

  it("a tab whose files all failed to open goes, and the window is told why; one that opened stays", () => {
    const onUnopened = vi.fn();
    const { props, view } = setup({ onUnopened });
    view.rerender(<WorkspaceTabs {...props} onUnopened={onUnopened} droppedPaths={["/bad.pdf", "/good.pdf"]} />);
    report("/bad.pdf", "TavorinPDF", false);
    act(() => tab("/good.pdf").onDroppedHandled?.());
    act(() => tab("/bad.pdf").onDroppedHandled?.(["bad.pdf: Файл повреждён или не является PDF"]));
    expect(names()).toEqual(["Новая вкладка"]);
    expect(screen.getAllByRole("tab")).toHaveLength(1);
    expect(screen.getByTestId("tab /good.pdf").textContent).toContain("active");
    expect(onUnopened).toHaveBeenCalledWith(["bad.pdf: Файл повреждён или не является PDF"]);
    // The last tab failing leaves the window one empty tab.
    act(() => tab("/good.pdf").onDroppedHandled?.([]));
    expect(names()).toEqual(["Новая вкладка"]);
    expect(screen.getByTestId("tab empty").textContent).toContain("active");
    expect(onUnopened).toHaveBeenCalledTimes(1);
  });

  it("is switched by the keys: only the active tab is a Tab stop, the arrows move and the focus follows", () => {
    const { props, view } = setup();
    view.rerender(<WorkspaceTabs {...props} droppedPaths={["/a.pdf", "/b.pdf", "/c.pdf"]} />);
    for (const name of ["a", "b", "c"]) report(`/${name}.pdf`, `${name}.pdf — TavorinPDF`, false);
    const active = () => screen.getByRole("tab", { selected: true });
    expect(screen.getAllByRole("tab").map((tab) => tab.tabIndex)).toEqual([0, -1, -1]);
    act(() => active().focus());
    act(() => void fireEvent.keyDown(active(), { key: "ArrowRight" }));
    expect(active().textContent).toContain("b.pdf");
    expect(document.activeElement).toBe(active());
    act(() => void fireEvent.keyDown(active(), { key: "End" }));
    expect(active().textContent).toContain("c.pdf");
    act(() => void fireEvent.keyDown(active(), { key: "ArrowRight" }));
    expect(active().textContent).toContain("a.pdf");
    act(() => void fireEvent.keyDown(active(), { key: "ArrowLeft" }));
    expect(active().textContent).toContain("c.pdf");
    expect(document.activeElement).toBe(active());
    expect(screen.getAllByRole("tab").map((tab) => tab.tabIndex)).toEqual([-1, -1, 0]);
  });

  it("is switched by a press: the page view shown takes the focus, or the tab when it has no document", () => {
    const { props, view } = setup();
    view.rerender(<WorkspaceTabs {...props} droppedPaths={["/a.pdf", "/b.pdf"]} />);
    for (const name of ["a", "b"]) report(`/${name}.pdf`, `${name}.pdf — TavorinPDF`, false);
    const press = (name: string) => {
      const pressed = screen.getAllByRole("tab").find((tab) => tab.textContent?.includes(name))!;
      act(() => pressed.focus());
      act(() => void fireEvent.mouseDown(pressed, { button: 0 }));
    };
    press("b.pdf");
    expect(screen.getByRole("tab", { selected: true }).textContent).toContain("b.pdf");
    expect(document.activeElement).toBe(screen.getByTestId("view /b.pdf"));
    press("a.pdf");
    expect(document.activeElement).toBe(screen.getByTestId("view /a.pdf"));
    // Pressing the tab shown changes nothing, and no later switch is taken for a press.
    press("a.pdf");
    act(() => void fireEvent.click(screen.getByRole("button", { name: "Новая вкладка" })));
    expect(screen.getByRole("tab", { selected: true }).textContent).toContain("Новая вкладка");
    expect(document.activeElement).not.toBe(screen.getByTestId("view /a.pdf"));
    press("b.pdf");
    expect(document.activeElement).toBe(screen.getByTestId("view /b.pdf"));
    press("Новая вкладка");
    expect(document.activeElement).toBe(screen.getByRole("tab", { selected: true }));
  });

  it("+ adds a tab; middle-clicking a tab with unsaved work makes it active and asks; Отмена keeps it", async () => {
    const { props, view } = setup();
    view.rerender(<WorkspaceTabs {...props} droppedPaths={["/a.pdf"]} />);
    report("/a.pdf", "• a.pdf — TavorinPDF", true);
    act(() => void fireEvent.click(screen.getByRole("button", { name: "Новая вкладка" })));
    expect(names()).toEqual(["a.pdf", "Новая вкладка"]);
    expect(props.onDirtyChange).toHaveBeenLastCalledWith(true);

    act(() => void fireEvent.mouseDown(screen.getAllByRole("tab")[0], { button: 1 }));
    expect(screen.getByRole("dialog", { name: "Правки не сохранены" }).textContent).toContain(
      "В документе «a.pdf» есть правки.",
    );
    expect(screen.getAllByRole("tab")[0].getAttribute("aria-selected")).toBe("true");
    await answer("Отмена");
    expect(names()).toEqual(["a.pdf", "Новая вкладка"]);

    act(() => void fireEvent.click(screen.getAllByRole("button", { name: "Закрыть вкладку" })[0]));
    await answer("Не сохранять");
    expect(names()).toEqual(["Новая вкладка"]);
    expect(props.onDirtyChange).toHaveBeenLastCalledWith(false);
  });

  it("the window guard asks about A, then B; a failed save of A stops it before B", async () => {
    const { props, view, guard } = setup();
    view.rerender(<WorkspaceTabs {...props} droppedPaths={["/a.pdf", "/b.pdf"]} />);
    const saveA = vi.fn(async () => false);
    report("/a.pdf", "a.pdf — TavorinPDF", true, saveA);
    report("/b.pdf", "b.pdf — TavorinPDF", true);
    let closing!: Promise<boolean>;
    act(() => void (closing = guard()()));
    expect(screen.getByRole("dialog").textContent).toContain("«a.pdf»");
    await answer("Сохранить");
    expect(saveA).toHaveBeenCalled();
    expect(await closing).toBe(false);
    expect(screen.queryByRole("dialog")).toBeNull();

    act(() => void (closing = guard()()));
    await answer("Не сохранять");
    expect(screen.getByRole("dialog").textContent).toContain("«b.pdf»");
    await answer("Не сохранять");
    expect(await closing).toBe(true);
  });

  it("the close question takes Escape as Отмена and keeps other keys from the page", async () => {
    const { props, view, guard } = setup();
    view.rerender(<WorkspaceTabs {...props} droppedPaths={["/a.pdf"]} />);
    report("/a.pdf", "a.pdf — TavorinPDF", true);
    const pageKeys = vi.fn();
    window.addEventListener("keydown", pageKeys);
    let closing!: Promise<boolean>;
    act(() => void (closing = guard()()));
    expect(document.activeElement?.textContent).toBe("Сохранить");
    fireEvent.keyDown(document.activeElement!, { key: "z", code: "KeyZ", ctrlKey: true });
    expect(pageKeys).not.toHaveBeenCalled();
    act(() => void fireEvent.keyDown(document.activeElement!, { key: "Escape" }));
    expect(await closing).toBe(false);
    window.removeEventListener("keydown", pageKeys);
  });
});
