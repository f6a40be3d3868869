import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TextPopup } from "./TextPopup";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

/** A popup 260 px wide at `left` on a page 600 px wide: the left it is drawn at. */
function shownLeft(left: number): string {
  vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("text-overlay") ? 260 : 0;
  });
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("page") ? 600 : 0;
  });
  const page = document.createElement("div");
  page.className = "page";
  document.body.append(page);
  const { container } = render(
    <TextPopup left={left} top={40} color={[0, 0, 0]} askSize={false} onSubmit={vi.fn()} onCancel={vi.fn()} />,
    { container: page },
  );
  return (container.querySelector(".text-overlay") as HTMLElement).style.left;
}

describe("the text popup near the page's edge", () => {
  it.each([
    [100, "100px"],
    [340, "340px"],
    [500, "340px"],
    [590, "340px"],
  ])("opened at %i px stands at %s, its buttons on the page", (left, shown) => {
    expect(shownLeft(left)).toBe(shown);
  });
});
