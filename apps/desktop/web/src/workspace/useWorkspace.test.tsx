import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createFakeEngine, documentInfo, flushPromises } from "../testing";
import { useTab, useWorkspaceModel, WorkspaceContext, type WorkspaceProps } from "./useWorkspace";

afterEach(cleanup);

function PageCount() {
  return <span data-testid="pages">{useTab((s) => s.lists.pages.length)}</span>;
}

function Tab(props: WorkspaceProps) {
  const workspace = useWorkspaceModel(props);
  return (
    <WorkspaceContext.Provider value={workspace}>
      <PageCount />
    </WorkspaceContext.Provider>
  );
}

function engine() {
  const fake = createFakeEngine();
  let id = 1;
  fake.invoke.answer("open_document", ({ path }) => documentInfo(id++, path.includes("two") ? 2 : 3, path.slice(1)));
  fake.invoke.answer("close_document", true);
  for (const command of [
    "form_fields",
    "document_signatures",
    "document_outline",
    "document_fonts",
    "list_system_fonts",
  ] as const) {
    fake.invoke.answer(command, [] as never);
  }
  return fake;
}

describe("a tab in React", () => {
  it("opens the files it was made for, reports title, unsaved flag and save, and closes its documents when it goes", async () => {
    const fake = engine();
    const onTitleChange = vi.fn();
    const onDirtyChange = vi.fn();
    const onSaveChange = vi.fn();
    const onDroppedHandled = vi.fn();
    const view = render(
      <Tab
        engine={fake.engine}
        droppedPaths={["/one.pdf", "/two.pdf"]}
        onDroppedHandled={onDroppedHandled}
        onTitleChange={onTitleChange}
        onDirtyChange={onDirtyChange}
        onSaveChange={onSaveChange}
        addRecent={() => undefined}
        placeFor={() => null}
        savePlace={() => undefined}
      />,
    );
    await act(() => flushPromises(60));
    expect(view.getByTestId("pages").textContent).toBe("5");
    expect(onDroppedHandled).toHaveBeenCalledTimes(1);
    expect(onTitleChange).toHaveBeenLastCalledWith("• one.pdf и ещё 1 — TavorinPDF");
    expect(onDirtyChange).toHaveBeenLastCalledWith(true);
    expect(typeof onSaveChange.mock.calls[0][0]).toBe("function");
    // The parent handing in an equal list anew opens nothing again.
    view.rerender(
      <Tab
        engine={fake.engine}
        droppedPaths={["/one.pdf", "/two.pdf"]}
        addRecent={() => undefined}
        placeFor={() => null}
        savePlace={() => undefined}
      />,
    );
    await act(() => flushPromises(60));
    expect(fake.invoke.callsOf("open_document")).toHaveLength(2);
    view.unmount();
    expect(
      fake.invoke
        .callsOf("close_document")
        .map((c) => c.args.docId)
        .sort(),
    ).toEqual([1, 2]);
  });
});
