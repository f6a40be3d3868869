import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { Icon } from "./Icon";
import { ICONS } from "./icons";

afterEach(cleanup);

describe("Icon", () => {
  it("holds the 43 named drawings", () => {
    expect(Object.keys(ICONS)).toHaveLength(43);
  });

  it("draws a hidden, unfocusable line image of the given size", () => {
    const { container } = render(<Icon name="save" size={14} />);
    const svg = container.querySelector("svg")!;
    expect(svg.getAttribute("class")).toBe("icon-svg");
    expect(svg.getAttribute("width")).toBe("14");
    expect(svg.getAttribute("viewBox")).toBe("0 0 24 24");
    expect(svg.getAttribute("fill")).toBe("none");
    expect(svg.getAttribute("stroke")).toBe("currentColor");
    expect(svg.getAttribute("stroke-width")).toBe("1.6");
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect(svg.getAttribute("focusable")).toBe("false");
    expect(svg.querySelectorAll("path").length).toBeGreaterThan(0);
  });
});
