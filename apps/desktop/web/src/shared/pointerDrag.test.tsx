import { act, cleanup, fireEvent, render, renderHook } from "@testing-library/react";
import type { PointerEvent as ReactPointerEvent, ReactElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { ColorPicker } from "../annotate/colors/ColorPicker";
import { AnnotationLayer } from "../annotate/layers/AnnotationLayer";
import { InkLayer } from "../annotate/layers/InkLayer";
import { ImagePlacer } from "../edit/ImagePlacer";
import { ObjectLayer } from "../edit/ObjectLayer";
import { SideColumn } from "../frame/SideColumn";
import { useGridDrag } from "../sidebar/grid/useGridDrag";
import { usePageDrag } from "../view/usePageDrag";
import { testTab } from "../testing/testTab";
import { WorkspaceContext } from "../workspace/useWorkspace";
import { followPointer, usePressDrag } from "./pointerDrag";

/** The pointer listeners on the window: added and not yet removed. */
function windowListeners() {
  const live = new Set<unknown>();
  const pointerType = (type: string) => type.startsWith("pointer");
  const add = window.addEventListener.bind(window);
  const remove = window.removeEventListener.bind(window);
  vi.spyOn(window, "addEventListener").mockImplementation(((
    type: string,
    listener: EventListener,
    options?: boolean | AddEventListenerOptions,
  ) => {
    if (pointerType(type)) live.add(listener);
    add(type, listener, options);
  }) as typeof window.addEventListener);
  vi.spyOn(window, "removeEventListener").mockImplementation(((
    type: string,
    listener: EventListener,
    options?: boolean | AddEventListenerOptions,
  ) => {
    if (pointerType(type)) live.delete(listener);
    remove(type, listener, options);
  }) as typeof window.removeEventListener);
  return live;
}

const box = { left: 0, top: 0, width: 200, height: 100, right: 200, bottom: 100, x: 0, y: 0, toJSON: () => ({}) };
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(box as DOMRect);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("followPointer", () => {
  it("reports offsets from the press, ends once on release, and leaves no listener", () => {
    const live = windowListeners();
    const onMove = vi.fn();
    const onEnd = vi.fn();
    const onCancel = vi.fn();
    const dispose = followPointer({ clientX: 10, clientY: 20 }, { onMove, onEnd, onCancel });
    expect(live.size).toBe(3);
    fireEvent.pointerMove(window, { clientX: 15, clientY: 10 });
    expect(onMove).toHaveBeenLastCalledWith(5, -10, expect.any(Event));
    fireEvent.pointerUp(window, { clientX: 15, clientY: 10 });
    expect(onEnd).toHaveBeenCalledTimes(1);
    expect(live.size).toBe(0);
    dispose();
    fireEvent.pointerMove(window, { clientX: 0, clientY: 0 });
    fireEvent.pointerUp(window);
    expect([onMove.mock.calls.length, onEnd.mock.calls.length, onCancel.mock.calls.length]).toEqual([1, 1, 0]);
  });

  it.each([
    ["the system takes the pointer", () => fireEvent.pointerCancel(window)],
    ["the owner disposes of it", (dispose: () => void) => dispose()],
  ])("drops the drag without a release when %s", (_name, drop) => {
    const live = windowListeners();
    const onEnd = vi.fn();
    const onCancel = vi.fn();
    const dispose = followPointer({ clientX: 0, clientY: 0 }, { onEnd, onCancel });
    drop(dispose);
    drop(dispose);
    fireEvent.pointerUp(window);
    expect([onEnd.mock.calls.length, onCancel.mock.calls.length, live.size]).toEqual([0, 1, 0]);
  });
});

describe("usePressDrag", () => {
  it("keeps the press from everything under it and follows the pointer until the release", () => {
    const onMove = vi.fn();
    const onEnd = vi.fn();
    const under = vi.fn();
    function Handle() {
      const drag = usePressDrag();
      return <span className="handle" onPointerDown={(e) => drag(e, { onMove, onEnd })} />;
    }
    const view = render(
      <div onPointerDown={under}>
        <Handle />
      </div>,
    );
    const delivered = fireEvent.pointerDown(view.container.querySelector(".handle")!, { clientX: 5, clientY: 5 });
    expect([delivered, under.mock.calls.length]).toEqual([false, 0]);
    fireEvent.pointerMove(window, { clientX: 8, clientY: 9 });
    fireEvent.pointerUp(window, { clientX: 8, clientY: 9 });
    fireEvent.pointerMove(window, { clientX: 20, clientY: 20 });
    expect(onMove.mock.calls.map(([dx, dy]) => [dx, dy])).toEqual([[3, 4]]);
    expect(onEnd).toHaveBeenCalledTimes(1);
  });
});

type Case = {
  name: string;
  /** Renders the component and presses where its drag starts; gives what must not be called afterwards. */
  start: () => { unmount: () => void; calls: Mock[] };
};

const press = (element: Element | null, at = { clientX: 20, clientY: 20 }) => {
  expect(element).not.toBeNull();
  fireEvent.pointerDown(element!, { button: 0, ...at });
};
const mounted = (ui: ReactElement, selector: string) => {
  const view = render(ui);
  press(view.container.querySelector(selector));
  return view;
};

const CASES: Case[] = [
  {
    name: "a mark of the annotation layer",
    start: () => {
      const onMove = vi.fn();
      const mark = { kind: "highlight", x: 0, y: 0.5, width: 0.5, height: 0.5, color: [1, 2, 3] as const, opacity: 1 };
      const view = mounted(
        <AnnotationLayer
          annotations={[[{ ...mark, color: [1, 2, 3], contents: "" }, 0]]}
          paper={{ width: 200, height: 100 }}
          selected={null}
          onSelect={vi.fn()}
          onMove={onMove}
        />,
        ".annotation",
      );
      return { unmount: view.unmount, calls: [onMove] };
    },
  },
  {
    name: "a stroke being drawn",
    start: () => {
      const onStroke = vi.fn();
      const view = mounted(
        <InkLayer
          drawings={[]}
          paper={{ width: 200, height: 100 }}
          scale={1}
          selected={null}
          onSelect={vi.fn()}
          onMove={vi.fn()}
          tool="draw"
          activeColor={[0, 0, 0]}
          activeWidth={1}
          activeOpacity={1}
          passes={1}
          onStroke={onStroke}
        />,
        ".ink-surface",
      );
      return { unmount: view.unmount, calls: [onStroke] };
    },
  },
  {
    name: "an object of the edit layer",
    start: () => {
      const onMove = vi.fn();
      const group = { members: [3], kind: "text" as const, text: "x", x: 100, y: 700, width: 100, height: 20 };
      const view = render(
        <ObjectLayer
          groups={[group]}
          paper={{ width: 600, height: 800 }}
          pageWidthPt={600}
          pageHeightPt={800}
          rotationDeg={0}
          scale={1}
          selected={null}
          hidden={new Set()}
          onSelect={vi.fn()}
          onMove={onMove}
          onTransform={vi.fn()}
        />,
      );
      press(view.container.querySelector(".object-overlay"), { clientX: 150, clientY: 90 });
      return { unmount: view.unmount, calls: [onMove] };
    },
  },
  {
    name: "the picture placer's crop frame",
    start: () => {
      const onPlace = vi.fn();
      const source = { bitmap: { width: 300, height: 200 } as unknown as HTMLCanvasElement, name: "p.png" };
      const view = mounted(
        <ImagePlacer source={source} pageWidthPt={595} pageHeightPt={842} onPlace={onPlace} onCancel={vi.fn()} />,
        ".placer-crop",
      );
      return { unmount: view.unmount, calls: [onPlace] };
    },
  },
  {
    name: "the colour picker's square",
    start: () => {
      const onPick = vi.fn();
      const anchor = { left: 600, top: 40, right: 630, bottom: 70 };
      const view = mounted(
        <ColorPicker anchor={anchor} color={[10, 20, 30]} onPick={onPick} onClose={vi.fn()} />,
        ".color-square",
      );
      return { unmount: view.unmount, calls: [onPick] };
    },
  },
  {
    name: "the side column's resizer",
    start: () => {
      const { tab } = testTab();
      const dispatch = vi.spyOn(tab.store, "dispatch");
      const view = mounted(
        <WorkspaceContext.Provider value={tab}>
          <SideColumn shown>
            <p>pages</p>
          </SideColumn>
        </WorkspaceContext.Provider>,
        ".sidebar-resizer",
      );
      return { unmount: view.unmount, calls: [dispatch as unknown as Mock] };
    },
  },
  {
    name: "a rectangle dragged on a page",
    start: () => {
      const onDone = vi.fn();
      const hook = renderHook(() => usePageDrag(onDone));
      const paper = document.createElement("div");
      act(() =>
        hook.result.current.start("mark", {
          currentTarget: paper,
          clientX: 20,
          clientY: 20,
          preventDefault() {},
          stopPropagation() {},
        } as unknown as ReactPointerEvent<HTMLElement>),
      );
      expect(hook.result.current.draft).not.toBeNull();
      return { unmount: hook.unmount, calls: [onDone] };
    },
  },
  {
    name: "pages dragged in the grid",
    start: () => {
      const onDragStart = vi.fn();
      const onDrop = vi.fn();
      const view = { current: document.createElement("div") };
      const hook = renderHook(() => useGridDrag({ view, columns: 4, count: 8, onDragStart, onDrop }));
      const cell = document.createElement("div");
      act(() =>
        hook.result.current.press(0, {
          button: 0,
          target: cell,
          clientX: 20,
          clientY: 20,
        } as unknown as ReactPointerEvent<HTMLElement>),
      );
      return { unmount: hook.unmount, calls: [onDragStart, onDrop] };
    },
  },
];

describe("every drag of the page ends with its component", () => {
  it.each(CASES)("$name: unmounted mid-drag, no listener remains and nothing fires", ({ start }) => {
    const live = windowListeners();
    const { unmount, calls } = start();
    expect(live.size).toBeGreaterThan(0);
    act(() => void fireEvent.pointerMove(window, { clientX: 22, clientY: 21 }));
    for (const call of calls) call.mockClear();
    unmount();
    expect(live.size).toBe(0);
    fireEvent.pointerMove(window, { clientX: 90, clientY: 60 });
    fireEvent.pointerUp(window, { clientX: 90, clientY: 60 });
    for (const call of calls) expect(call).not.toHaveBeenCalled();
  });
});
