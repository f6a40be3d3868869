import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useTabList } from "./useTabList";
import { useTabReports } from "./useTabReports";

function setup() {
  const onTitleChange = vi.fn();
  const onDirtyChange = vi.fn();
  const hook = renderHook(() => {
    const list = useTabList();
    return { list, reports: useTabReports(list, onTitleChange, onDirtyChange) };
  });
  act(() => hook.result.current.list.openFiles(["/a.pdf", "/b.pdf"], false));
  const [a, b] = hook.result.current.list.state.tabs.map((tab) => tab.id);
  return { hook, onTitleChange, onDirtyChange, a, b, of: (id: number) => hook.result.current.reports.callbacksOf(id) };
}

describe("useTabReports", () => {
  it("tells the window only when any tab starts or stops holding unsaved work, and keeps the order they began", () => {
    const { hook, onDirtyChange, a, b, of } = setup();
    act(() => of(b).onDirtyChange(true));
    act(() => of(a).onDirtyChange(true));
    act(() => of(b).onDirtyChange(true));
    expect(onDirtyChange.mock.calls).toEqual([[true]]);
    expect(hook.result.current.reports.dirty()).toEqual([b, a]);
    act(() => of(b).onDirtyChange(false));
    expect(onDirtyChange.mock.calls).toEqual([[true]]);
    act(() => hook.result.current.reports.forget(a));
    expect(onDirtyChange.mock.calls).toEqual([[true], [false]]);
    expect(hook.result.current.reports.isDirty(a)).toBe(false);
  });

  it("passes on the active tab's title once, and a hidden tab's when it becomes active", () => {
    const { hook, onTitleChange, a, b, of } = setup();
    act(() => of(b).onTitleChange("b.pdf — TavorinPDF"));
    act(() => of(a).onTitleChange("a.pdf — TavorinPDF"));
    act(() => of(a).onTitleChange("a.pdf — TavorinPDF"));
    expect(onTitleChange.mock.calls).toEqual([["a.pdf — TavorinPDF"]]);
    act(() => hook.result.current.list.activate(b));
    expect(onTitleChange).toHaveBeenLastCalledWith("b.pdf — TavorinPDF");
    expect(of(a)).toBe(hook.result.current.reports.callbacksOf(a));
  });

  it("saves through the tab's own save, and answers false for a tab without one or once forgotten", async () => {
    const { hook, a, b, of } = setup();
    const save = vi.fn(async () => true);
    act(() => of(a).onSaveChange(save));
    expect(await hook.result.current.reports.save(a)).toBe(true);
    expect(await hook.result.current.reports.save(b)).toBe(false);
    act(() => hook.result.current.reports.forget(a));
    expect(await hook.result.current.reports.save(a)).toBe(false);
    expect(save).toHaveBeenCalledTimes(1);
  });
});
