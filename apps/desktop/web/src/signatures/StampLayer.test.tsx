import { fireEvent, render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { PlacedStamp } from "../workspace/model";
import type { SignatureEntry } from "../workspace/state";
import { StampLayer } from "./StampLayer";
import { stampHeight } from "./stampGeometry";

const picture: SignatureEntry = {
  id: 7,
  width: 400,
  height: 100,
  rgba: new Uint8Array(0),
  inkCoverage: 0.1,
  hidden: false,
};
const stamp = {
  signature: 7,
  pageKey: 1,
  x: 0.2,
  y: 0.5,
  width: 0.4,
  rotationDeg: 0,
  opacity: 1,
} as unknown as PlacedStamp;
const shown = { width: 595, height: 842 };
const paper = { width: 595, height: 842 };

describe("a stamp sized by its corner handle", () => {
  it("grows towards the pointer: the upper edge stays where it was", () => {
    const onResize = vi.fn();
    const onMove = vi.fn();
    const { container } = render(
      <StampLayer
        stamps={[[stamp, 0]]}
        signatures={[picture]}
        paper={paper}
        shown={shown}
        selected={0}
        tool={null}
        editable
        onSelect={vi.fn()}
        onMove={onMove}
        onResize={onResize}
        onEditText={vi.fn()}
      />,
    );
    fireEvent.pointerDown(container.querySelector(".stamp-handle")!, { button: 0, clientX: 100, clientY: 100 });
    fireEvent.pointerMove(window, { clientX: 100 + 0.2 * paper.width, clientY: 130 });
    fireEvent.pointerUp(window);
    const width = onResize.mock.calls.at(-1)![1];
    expect(width).toBeCloseTo(0.6);
    const [index, x, y] = onMove.mock.calls.at(-1)!;
    expect([index, x]).toEqual([0, 0.2]);
    const top = (w: number, bottom: number) => bottom + stampHeight(w, picture, shown);
    expect(top(width, y)).toBeCloseTo(top(0.4, 0.5));
    expect(y).toBeLessThan(0.5);
  });
});
