import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createFakeEngine, documentInfo, flushPromises } from "../testing";
import { Workspace } from "./Workspace";

afterEach(cleanup);

describe("a tab's frame", () => {
  it("reports its title while hidden, so the tab strip can name a tab opened in the background", async () => {
    const fake = createFakeEngine();
    fake.invoke.answer("open_document", ({ path }) => documentInfo(1, 2, path.slice(1)));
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
    const onTitleChange = vi.fn();
    render(
      <Workspace engine={fake.engine} active={false} droppedPaths={["/report.pdf"]} onTitleChange={onTitleChange} />,
    );
    await act(() => flushPromises(60));
    expect(onTitleChange).toHaveBeenLastCalledWith("report.pdf — TavorinPDF");
  });
});
