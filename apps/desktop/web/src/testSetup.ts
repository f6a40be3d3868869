import { configure } from "@testing-library/react";

// findBy* and waitFor wait for a state; on a loaded machine a render can take
// far longer than the default second.
configure({ asyncUtilTimeout: 15_000 });

// jsdom has no pointer events; mouse events carry the same positions and
// buttons, which is all the page reads from them.
if (typeof window.PointerEvent === "undefined") {
  (window as unknown as { PointerEvent: typeof MouseEvent }).PointerEvent = class PointerEvent extends MouseEvent {};
}
