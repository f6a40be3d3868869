import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { toolById } from "../workspace/tools";
import type { LayoutItem } from "./layout";
import type { PageItemShared } from "./pageItemProps";
import { usePagePointer } from "./usePagePointer";

afterEach(cleanup);

const item: LayoutItem = {
  top: 24,
  width: 200,
  height: 100,
  scale: 1,
  shownWidthPt: 200,
  shownHeightPt: 100,
  ownRotationDeg: 0,
  side: 0,
};

function Paper(props: PageItemShared) {
  const pointer = usePagePointer({ ...props, index: 4, item, runs: [], theta: 0, unrotated: item });
  return <div data-testid="paper" onPointerDown={pointer.onPointerDown} onClick={pointer.onClick} />;
}

/** The paper 200 x 100 px at the window's corner, with every report watched. */
function paperWith(modes: PageItemShared) {
  const reports = {
    onPlaceStamp: vi.fn(),
    onPlaceText: vi.fn(),
    onPaperClick: vi.fn(),
    onSnapshot: vi.fn(),
    onDrawMarkup: vi.fn(),
  };
  const view = render(<Paper {...modes} {...reports} />);
  const paper = view.getByTestId("paper");
  paper.getBoundingClientRect = () => new DOMRect(0, 0, 200, 100);
  return { paper, reports };
}

describe("clicks on a page's paper", () => {
  it.each([
    ["a signature to place", "onPlaceStamp", { editable: true, pendingSignature: 0 }, [4, 0.25, 0.75]],
    ["a click tool", "onPlaceText", { editable: true, tool: toolById("text") }, [4, 0.25, 0.75]],
    ["nothing on", "onPaperClick", { editable: true }, [4]],
    ["a drag tool", "nothing", { editable: true, tool: toolById("highlight") }, []],
    ["a page not editable", "nothing", { pendingSignature: 0 }, []],
  ] as const)("with %s reports %s", (_, report, modes, args) => {
    const { paper, reports } = paperWith(modes);
    fireEvent.click(paper, { clientX: 50, clientY: 25 });
    for (const [name, told] of Object.entries(reports)) {
      if (name === report) expect(told).toHaveBeenCalledWith(...args);
      else expect(told).not.toHaveBeenCalled();
    }
  });

  it("places nothing with the click that ends a snapshot's drag", () => {
    const { paper, reports } = paperWith({ editable: true, snapshotMode: true });
    // jsdom's pointer events carry no button: a mouse event of the press's type does.
    fireEvent(paper, new MouseEvent("pointerdown", { bubbles: true, button: 0, clientX: 10, clientY: 10 }));
    fireEvent.pointerUp(window, { clientX: 120, clientY: 80 });
    fireEvent.click(paper, { clientX: 120, clientY: 80 });
    expect(reports.onPaperClick).not.toHaveBeenCalled();
    expect(reports.onSnapshot).toHaveBeenCalledTimes(1);
  });
});
