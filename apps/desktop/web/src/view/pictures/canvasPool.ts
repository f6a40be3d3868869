// Canvases for whole-page pictures, kept when a page leaves the view and
// handed to the next page that comes. The web engine makes a canvas's pixel
// store on the first drawing into it, and that cost several times the drawing
// itself: the frame a new page arrived in was the longest of scrolling. A
// canvas handed over is hidden until its new page is drawn into it, so the
// picture of the page it came from never shows.
const KEPT = 4;

export class CanvasPool {
  readonly #free: HTMLCanvasElement[] = [];
  readonly #kept: number;

  constructor(kept = KEPT) {
    this.#kept = kept;
  }

  /** A canvas with `className`, hidden until `shown`; a kept one when there is one. */
  take(className: string): HTMLCanvasElement {
    const canvas = this.#free.pop() ?? document.createElement("canvas");
    canvas.className = className;
    canvas.style.visibility = "hidden";
    return canvas;
  }

  /** Takes back a canvas out of the page; one beyond those kept gives up its pixels. */
  give(canvas: HTMLCanvasElement): void {
    canvas.remove();
    if (this.#free.includes(canvas)) return;
    if (this.#free.length < this.#kept) this.#free.push(canvas);
    else {
      canvas.width = 0;
      canvas.height = 0;
    }
  }

  /** How many canvases wait to be taken (tests). */
  get size(): number {
    return this.#free.length;
  }
}

/** Marks a canvas taken from a pool as holding its own page's picture. */
export function shown(canvas: HTMLCanvasElement): void {
  canvas.style.visibility = "";
}

/** The canvases of page pictures, shared by every page view of the page. */
export const baseCanvases = new CanvasPool();
