// A drag selection over the text layer that starts or passes over its empty
// space (a margin, the gap between lines or runs). The web engine places such
// a point at the end of the layer's content, as its runs are all positioned:
// a drag from the left margin down over a few lines selected from the line
// reached to the end of the page. While such a drag goes on, each end that
// lies in empty space is put at the nearer end of the run nearest to it, as a
// reader selects; the engine's own drag, scrolling and clicks are kept. A
// Shift+click there extends the selection to the nearest run the same way,
// and a double or triple click there selects nothing.

export type Point = { x: number; y: number };
export type Box = { left: number; top: number; right: number; bottom: number };
type Place = { node: Node; offset: number };

/** The index of the box nearest to `point` (0 away inside one), or -1 when there are none. */
export function nearestBox(point: Point, boxes: readonly Box[]): number {
  let best = -1;
  let bestDistance = Infinity;
  boxes.forEach((box, i) => {
    const dx = Math.max(box.left - point.x, 0, point.x - box.right);
    const dy = Math.max(box.top - point.y, 0, point.y - box.bottom);
    const distance = dx * dx + dy * dy;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  });
  return best;
}

const middle = (box: Box): Point => ({ x: (box.left + box.right) / 2, y: (box.top + box.bottom) / 2 });
const apart = (a: Point, b: Point) => (a.x - b.x) ** 2 + (a.y - b.y) ** 2;

/** The place in `layer`'s text nearest to a window point: the nearer end of its nearest run. */
export function nearestRunPlace(layer: Element, point: Point): Place | null {
  const texts: Text[] = [];
  const boxes: Box[] = [];
  for (const span of layer.querySelectorAll<HTMLElement>("span[data-run]")) {
    const text = span.firstChild;
    if (!(text instanceof Text) || text.length === 0) continue;
    texts.push(text);
    boxes.push(span.getBoundingClientRect());
  }
  const found = nearestBox(point, boxes);
  if (found < 0) return null;
  const text = texts[found];
  // The run's first and last letters tell which end is nearer, whatever way the page is turned.
  const letter = (at: number) => {
    const range = document.createRange();
    range.setStart(text, at);
    range.setEnd(text, at + 1);
    return middle(range.getBoundingClientRect());
  };
  const atEnd = apart(point, letter(text.length - 1)) < apart(point, letter(0));
  return { node: text, offset: atEnd ? text.length : 0 };
}

/** The text layer whose empty space is at a window point, if that is what the point shows. */
function emptyLayerAt(point: Point): Element | null {
  const hit = document.elementFromPoint(point.x, point.y);
  return hit?.classList.contains("text-layer") ? hit : null;
}

/**
 * A double or triple click in the layer's empty space selects nothing: the
 * engine would select the word or line it places such a point at, the end of
 * the layer's content (the page's last run), however far from the click.
 */
function selectNothing(event: MouseEvent): void {
  event.preventDefault();
  getSelection()?.removeAllRanges();
}

/** A Shift+click in the layer's empty space extends the selection to the nearest run, not to the page's end. */
function extendToNearestRun(event: MouseEvent, layer: Element): void {
  const selection = getSelection();
  const place = nearestRunPlace(layer, { x: event.clientX, y: event.clientY });
  if (!selection || selection.rangeCount === 0 || !place) return;
  event.preventDefault();
  selection.extend(place.node, place.offset);
}

/**
 * Follows a drag that begins with this press on a text layer: a press in the
 * layer's empty space anchors the selection at the nearest run, and while the
 * button is held an end over empty space goes to the run nearest to it.
 */
export function followTextDrag(event: MouseEvent, layer: Element): void {
  if (event.button !== 0) return;
  const pressedInSpace = event.target === layer;
  if (event.shiftKey) {
    if (pressedInSpace) extendToNearestRun(event, layer);
    return;
  }
  if (event.detail > 1) {
    if (pressedInSpace) selectNothing(event);
    return;
  }
  const anchor = pressedInSpace ? nearestRunPlace(layer, { x: event.clientX, y: event.clientY }) : null;
  let pointer: Point = { x: event.clientX, y: event.clientY };
  let moved = false;

  const mend = () => {
    const selection = getSelection();
    // A press without a drag leaves the click's own caret.
    if (!moved || !selection || selection.rangeCount === 0 || !selection.anchorNode || !selection.focusNode) return;
    const space = emptyLayerAt(pointer);
    const focus = (space && nearestRunPlace(space, pointer)) ?? {
      node: selection.focusNode,
      offset: selection.focusOffset,
    };
    const base = anchor ?? { node: selection.anchorNode, offset: selection.anchorOffset };
    if (
      base.node === selection.anchorNode &&
      base.offset === selection.anchorOffset &&
      focus.node === selection.focusNode &&
      focus.offset === selection.focusOffset
    )
      return;
    selection.setBaseAndExtent(base.node, base.offset, focus.node, focus.offset);
  };
  // The engine moves the selection after this listener; mended before the frame is painted. A move
  // in empty space may change nothing the engine reports.
  let frame = 0;
  const onMove = (move: MouseEvent) => {
    pointer = { x: move.clientX, y: move.clientY };
    moved = true;
    if (!frame)
      frame = requestAnimationFrame(() => {
        frame = 0;
        mend();
      });
  };
  const stop = () => {
    window.removeEventListener("mousemove", onMove, true);
    window.removeEventListener("mouseup", onUp, true);
    window.removeEventListener("dragstart", stop, true);
    window.removeEventListener("blur", stop);
    cancelAnimationFrame(frame);
    document.removeEventListener("selectionchange", mend);
  };
  const onUp = () => {
    // The engine's release may move the selection once more: mended at the next frame, once it has.
    stop();
    requestAnimationFrame(mend);
  };
  window.addEventListener("mousemove", onMove, true);
  window.addEventListener("mouseup", onUp, true);
  // Selected text dragged away, or the window left mid-drag: nothing more to follow.
  window.addEventListener("dragstart", stop, true);
  window.addEventListener("blur", stop);
  document.addEventListener("selectionchange", mend);
}
