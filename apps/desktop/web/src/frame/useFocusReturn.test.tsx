import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useFocusReturn } from "./useFocusReturn";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function Column({ active, grid }: { active: boolean; grid: boolean }) {
  const root = useRef<HTMLDivElement>(null);
  useFocusReturn(active, root);
  return (
    <div ref={root}>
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
});
