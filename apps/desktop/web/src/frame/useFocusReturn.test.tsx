import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useFocusReturn } from "./useFocusReturn";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function Column({ active, grid, applied = false }: { active: boolean; grid: boolean; applied?: boolean }) {
  const root = useRef<HTMLDivElement>(null);
  useFocusReturn(active, root);
  return (
    <div ref={root}>
      <button type="button" disabled={applied}>
        Apply
      </button>
      {grid ? (
        <div key="grid" className="page-grid" tabIndex={0} data-testid="grid" />
      ) : (
        <div key="view" className="page-scroll" tabIndex={0} data-testid="view" />
      )}
    </div>
  );
}

describe("the focus kept off the body", () => {
  it("follows an element that had it before its tab was shown, when that element goes", async () => {
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    const { rerender } = render(<Column active={false} grid={false} />);
    // The switch to the tab puts the focus on its view before the tab's watch begins.
    screen.getByTestId("view").focus();
    rerender(<Column active grid={false} />);
    // The view gives way to the page grid (another mode): the grid takes the focus, not the body.
    rerender(<Column active grid />);
    await waitFor(() => expect(document.activeElement).toBe(screen.getByTestId("grid")));
  });

  it("passes on the focus of a button that disables itself to the page view, without waiting for the web view to let go of it", async () => {
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    const { rerender } = render(<Column active grid={false} />);
    const apply = screen.getByRole("button", { name: "Apply" });
    apply.focus();
    // Applied: the text is the object's own again, so the button turns off under the focus.
    rerender(<Column active grid={false} applied />);
    await waitFor(() => expect(document.activeElement).toBe(screen.getByTestId("view")));
  });
});
