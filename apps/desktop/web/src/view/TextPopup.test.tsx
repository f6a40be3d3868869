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

/**
 * A popup 120 px high at `top` on a page whose top stands 20 px below the
 * view's top and which runs past the view's bottom (the view shows 400 px):
 * the top it is drawn at.
 */
function shownTop(top: number): string {
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("text-overlay") ? 120 : 0;
  });
  const box = (y: number, height: number) => ({ top: y, bottom: y + height, left: 0, right: 600, width: 600, height });
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    if (this.classList.contains("page-scroll")) return box(80, 400) as DOMRect;
    if (this.classList.contains("page")) return box(100, 1000) as DOMRect;
    return box(0, 0) as DOMRect;
  });
  const view = document.createElement("div");
  view.className = "page-scroll";
  const page = document.createElement("div");
  page.className = "page";
  view.append(page);
  document.body.append(view);
  const { container } = render(
    <TextPopup left={40} top={top} color={[0, 0, 0]} askSize onSubmit={vi.fn()} onCancel={vi.fn()} />,
    { container: page },
  );
  return (container.querySelector(".text-overlay") as HTMLElement).style.top;
}

describe("the text popup near the bottom of the view", () => {
  it.each([
    [100, "100px"], // whole below the point
    [256, "256px"], // ends 4 px above the view's bottom
    [300, "256px"], // moved up as far as needed
    [370, "256px"],
    [900, "256px"], // a point the view does not show at all: the popup still stands in view
  ])("opened at %i px stands at %s, its buttons in view", (top, shown) => {
    expect(shownTop(top)).toBe(shown);
  });
});
