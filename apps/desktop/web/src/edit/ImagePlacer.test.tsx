import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ImagePlacer } from "./ImagePlacer";

const source = { bitmap: { width: 3000, height: 2000 } as unknown as HTMLCanvasElement, name: "photo.jpg" };

describe("ImagePlacer", () => {
  it("starts a 3000 x 2000 picture on an A4 page at 298 x 199 points and says when it is wider than the page", () => {
    const { container } = render(
      <ImagePlacer source={source} pageWidthPt={595} pageHeightPt={842} onPlace={vi.fn()} onCancel={vi.fn()} />,
    );
    const facts = () => container.querySelector(".placer-facts")!.textContent;
    expect(facts()).toBe("3000 × 2000 точек · на странице 298 × 199 пт");
    const field = screen.getByRole("textbox");
    fireEvent.change(field, { target: { value: "599,6" } });
    expect(facts()).toBe("3000 × 2000 точек · на странице 600 × 400 пт · шире страницы");
    fireEvent.change(field, { target: { value: "0" } });
    expect(facts()).toContain("на странице 1 × 1 пт");
    expect(screen.getByText("Вся картинка").closest("button")!.disabled).toBe(true);
    expect(container.querySelectorAll(".placer-handle")).toHaveLength(8);
  });
});
