import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useNewTabs, type PrepareFiles } from "./useNewTabs";
import { useTabList } from "./useTabList";

function setup(prepare?: PrepareFiles) {
  const onHandled = vi.fn();
  const hook = renderHook(
    ({ paths }: { paths: string[] | null }) => {
      const list = useTabList();
      return { list, tabs: useNewTabs(list, { paths, together: false, onHandled }, prepare) };
    },
    { initialProps: { paths: null } as { paths: string[] | null } },
  );
  const paths = () => hook.result.current.list.state.tabs.map((tab) => tab.paths);
  return { hook, onHandled, paths };
}

describe("useNewTabs", () => {
  it("opens files from the desktop once per hand-over and says they were handled", () => {
    const { hook, onHandled, paths } = setup();
    hook.rerender({ paths: [] });
    expect(onHandled).not.toHaveBeenCalled();
    hook.rerender({ paths: ["/a.pdf"] });
    expect(paths()).toEqual([["/a.pdf"]]);
    expect(onHandled).toHaveBeenCalledTimes(1);
  });

  it("opens a tab's files as the preparation answers: together, nothing when declined, a log line when it fails", async () => {
    let answer: Promise<{ пути: string[]; вместе: boolean } | null> = Promise.resolve({
      пути: ["/a.pdf", "/b.pdf"],
      вместе: true,
    });
    const prepare = vi.fn(() => answer);
    const { hook, paths } = setup(prepare);
    await act(async () => hook.result.current.tabs.onOpenInNewTab(["/a.pdf", "/b.jpg"]));
    expect(prepare).toHaveBeenCalledWith(["/a.pdf", "/b.jpg"]);
    expect(paths()).toEqual([["/a.pdf", "/b.pdf"]]);

    answer = Promise.resolve(null);
    await act(async () => hook.result.current.tabs.onOpenInNewTab(["/c.pdf"]));
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    answer = Promise.reject(new Error("no"));
    await act(async () => hook.result.current.tabs.onOpenInNewTab(["/d.pdf"]));
    expect(paths()).toEqual([["/a.pdf", "/b.pdf"]]);
    expect(logged).toHaveBeenCalledWith("[Tavorin] файлы не открылись:", expect.any(Error));
    logged.mockRestore();

    act(() => hook.result.current.tabs.onOpenInNewTab([]));
    expect(prepare).toHaveBeenCalledTimes(3);
  });

  it("without a preparation opens a tab per file; a blank document replaces the empty tab", () => {
    const { hook, paths } = setup();
    act(() => hook.result.current.tabs.onNewBlankTab());
    expect(hook.result.current.list.state.tabs.map((tab) => tab.blank)).toEqual([true]);
    act(() => hook.result.current.tabs.onOpenInNewTab(["/a.pdf", "/b.pdf"]));
    expect(paths()).toEqual([null, ["/a.pdf"], ["/b.pdf"]]);
  });
});
