// Mouse gestures, saving and engine read-back shared by the tests of marks
// placed on pages (stamps and callouts).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { askEngine } from "./engine.mjs";
import { CTRL, keys, pointer, revealTool, waitFor, waitForFile } from "./harness.mjs";

const at = (p) => ({ type: "pointerMove", x: Math.round(p.x), y: Math.round(p.y), duration: 0 });

/** A left click at a window point. */
export const click = (session, p) =>
  pointer(session, [at(p), { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }]);

/**
 * A left double click at a window point. The web view counts two presses as
 * one double click only when they come within the desktop's double-click
 * time, which a loaded machine can stretch: the gesture is made again until
 * the page has seen a double click.
 */
export async function doubleClick(session, p) {
  await session.execute(
    `window.__doubleClicks = 0;
     if (!window.__countsDoubleClicks) {
       window.__countsDoubleClicks = true;
       document.addEventListener("dblclick", () => (window.__doubleClicks += 1), true);
     }
     return 1;`,
  );
  await waitFor(
    async () => {
      await pointer(session, [
        at(p),
        { type: "pointerDown", button: 0 },
        { type: "pointerUp", button: 0 },
        { type: "pointerDown", button: 0 },
        { type: "pointerUp", button: 0 },
      ]);
      return session.execute("return window.__doubleClicks > 0");
    },
    { what: `a double click at ${Math.round(p.x)}, ${Math.round(p.y)} seen by the page`, session },
  );
}

/** A press at `from`, a move in steps to `to`, and the release there. */
export const drag = (session, from, to) =>
  pointer(session, [
    at(from),
    { type: "pointerDown", button: 0 },
    { type: "pointerMove", x: Math.round((from.x + to.x) / 2), y: Math.round((from.y + to.y) / 2), duration: 100 },
    { type: "pointerMove", x: Math.round(to.x), y: Math.round(to.y), duration: 100 },
    { type: "pointerUp", button: 0 },
  ]);

/** The window rectangle of the first element `selector` finds: {left, top, width, height}. */
export async function boxOf(session, selector) {
  return session.execute(
    `const e = document.querySelector(arguments[0]);
     if (!e) return null;
     const r = e.getBoundingClientRect();
     return { left: r.left, top: r.top, width: r.width, height: r.height };`,
    selector,
  );
}

/** Clicks the button whose title or label starts with `text`. */
export async function pressButton(session, text) {
  const find = `[...document.querySelectorAll("button")].find((b) => (b.title || b.getAttribute("aria-label") || "").startsWith(arguments[0]))`;
  await session.waitFor(`return ${find.replace("arguments[0]", JSON.stringify(text))} != null`, 10_000);
  await revealTool(session, `return ${find.replace("arguments[0]", JSON.stringify(text))};`);
  // A tool the toolbar has no room for is in its "Ещё ▾" menu; a crowded bar scrolls to the button.
  const box = await session.execute(
    `const b = ${find}; b.scrollIntoView({ block: "nearest", inline: "nearest" });
     const r = b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`,
    text,
  );
  await click(session, { x: box[0], y: box[1] });
}

/** Hands a file chooser a file as if the person had picked it. */
export async function chooseFile(session, selector, name, bytes, type) {
  await session.execute(
    `const bytes = Uint8Array.from(atob(arguments[1]), (c) => c.charCodeAt(0));
     const input = document.querySelector(arguments[0]);
     const files = new DataTransfer();
     files.items.add(new File([bytes], arguments[2], { type: arguments[3] }));
     input.files = files.files;
     input.dispatchEvent(new Event("change", { bubbles: true }));
     return 1;`,
    selector,
    bytes.toString("base64"),
    name,
    type,
  );
}

/** Ctrl+S with the save answered by the automation path; waits for the whole file. */
export async function save(session, target) {
  await keys(session, ["s"], [CTRL]);
  await waitForFile(target, { session });
  assert.deepEqual(await session.execute(`return window.__errors ?? []`), []);
}

/** What the engine reads on one page of a saved file: its summary (shown size, turn) and its objects. */
export function enginePage(path, page) {
  const requests = [
    { cmd: "open_document", args: { path } },
    { cmd: "page_rotations", args: { docId: 1, pages: [page] } },
    { cmd: "list_objects", args: { docId: 1, page, brief: true } },
  ];
  const [opened, rotations, objects] = askEngine(requests);
  return { summary: { ...opened.info.pages[page], rotationDeg: rotations[0] }, objects };
}

/**
 * A rectangle of the unrotated page (points, lower-left origin) as it lies
 * on the page shown turned clockwise by `deg`; `W`, `H`: the unrotated size.
 */
export function shownRect({ x, y, width, height }, deg, W, H) {
  switch (((deg % 360) + 360) % 360) {
    case 90:
      return { x: y, y: W - x - width, width: height, height: width };
    case 180:
      return { x: W - x - width, y: H - y - height, width, height };
    case 270:
      return { x: H - y - height, y: x, width: height, height: width };
    default:
      return { x, y, width, height };
  }
}

/**
 * Page `page`'s words as poppler reads them (`pdftotext -bbox`), each with its
 * box in points from the page's top left, and the page's size; `password`
 * opens a locked file.
 */
export function popplerWords(path, { page = 1, password = null } = {}) {
  const html = execFileSync("pdftotext", [
    ...(password ? ["-upw", password] : []),
    "-bbox",
    "-f",
    String(page),
    "-l",
    String(page),
    path,
    "-",
  ]).toString();
  const [, widthPt, heightPt] = html.match(/<page width="([\d.]+)" height="([\d.]+)"/).map(Number);
  const words = [
    ...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g),
  ].map(([, x0, y0, x1, y1, text]) => ({ x0: +x0, y0: +y0, x1: +x1, y1: +y1, text }));
  return { widthPt, heightPt, words };
}

/** Every dictionary of a saved file that `test` takes, wherever it is written (an object or inside another), once qpdf finds the file sound. */
export function savedDictionaries(path, test) {
  execFileSync("qpdf", ["--check", path]);
  const json = JSON.parse(execFileSync("qpdf", ["--json=2", "--json-key=qpdf", path], { maxBuffer: 1 << 28 }).toString());
  const found = [];
  const walk = (value) => {
    if (Array.isArray(value)) value.forEach(walk);
    else if (value && typeof value === "object") {
      if (test(value)) found.push(value);
      Object.values(value).forEach(walk);
    }
  };
  walk(json.qpdf[1]);
  return found;
}
