// What the tests of the window's fit share: its two sizes (the default and
// the smallest it allows), its two languages, moving the real pointer and
// keys, boxes of elements, and the pixels of a screenshot.
import { inflateSync } from "node:zlib";
import { CTRL, ESCAPE, keys } from "./harness.mjs";

/** The window's default size and the smallest it allows. */
export const SIZES = [
  [1240, 860],
  [720, 520],
];
export const LANGS = ["ru", "en"];
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

/** The window at `width` x `height`, once the page has taken the size. */
export async function resize(session, width, height) {
  await session.command("POST", "/window/rect", { width, height });
  await session.waitFor(`return innerWidth === ${width} && innerHeight === ${height}`);
  await session.painted();
}

/** The interface language for the sessions started after this one (read at start). */
export async function storeLanguage(session, lang) {
  await session.execute(`localStorage.setItem("tavorin.lang", arguments[0]); return 1;`, lang);
}

/** Switches the language live through the settings dialog, closed with Escape. */
export async function switchLanguage(session, lang) {
  const settings = '.head-actions button[aria-label="Настройки"], .head-actions button[aria-label="Settings"]';
  await session.waitFor(`return !!document.querySelector(${JSON.stringify(settings)})`);
  await session.clickWhenReady(`document.querySelector(${JSON.stringify(settings)})`);
  await session.waitFor(`return !!document.querySelector("input[name=lang][value=${lang}]")`);
  await session.clickWhenReady(`document.querySelector("input[name=lang][value=${lang}]")`);
  await session.waitFor(`return document.querySelector("input[name=lang][value=${lang}]").checked`);
  await keys(session, [ESCAPE]);
  await session.waitFor(`return document.querySelector(".settings-overlay") === null`);
}

/** Russian or English words, by the language in use. */
export const word = (lang, ru, en) => (lang === "en" ? en : ru);

/** The box of the first element matching `selector` (a plain object), or null. */
export function box(session, selector) {
  return session.execute(
    `const e = document.querySelector(arguments[0]); if (!e) return null;
     const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };`,
    selector,
  );
}

/** Clicks an element as a person does: WebDriver moves the real pointer over it. */
export async function click(session, selector) {
  const found = await session.command("POST", "/element", { using: "css selector", value: selector });
  await session.command("POST", `/element/${found[ELEMENT]}/click`, {});
}

/** Shows tab `n` (from 1) with a real click on its name, once it is current and painted. */
export async function showTab(session, n) {
  await click(session, `.tabs-bar .tab:nth-child(${n}) .tab-name`);
  await session.waitFor(`return document.querySelector(".tabs-bar .tab:nth-child(${n})").classList.contains("current")`);
  await session.painted();
}

/** Types into the element matching `selector` (a file input takes a path). */
export async function type(session, selector, text) {
  const found = await session.command("POST", "/element", { using: "css selector", value: selector });
  await session.command("POST", `/element/${found[ELEMENT]}/value`, { text });
}

/** Pointer actions of a mouse: moves, presses (button 0 or 2) and releases. */
export async function pointer(session, actions) {
  await session.command("POST", "/actions", {
    actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }],
  });
  await session.command("DELETE", "/actions");
}

/** A press of `button` at a window point. */
export const pressAt = (session, x, y, button = 0) =>
  pointer(session, [
    { type: "pointerMove", x: Math.round(x), y: Math.round(y), duration: 0 },
    { type: "pointerDown", button },
    { type: "pointerUp", button },
  ]);

/** Waits until a document's first page is drawn. */
export const pageDrawn = (session) =>
  session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);

/** The window's pixels as the screen shows them: width, height and an RGB reader. */
export async function screenPixels(session) {
  const png = Buffer.from(await session.command("GET", "/screenshot"), "base64");
  return decodePng(png);
}

/** A PNG of 8-bit RGB or RGBA pixels (what WebDriver screenshots are). */
export function decodePng(png) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const kind = png.toString("latin1", at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error("not an 8-bit RGB(A) PNG");
      channels = body[9] === 6 ? 4 : 3;
    } else if (kind === "IDAT") data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : null;
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = up ? up[i] : 0;
      const c = up && i >= channels ? up[i - channels] : 0;
      let value = line[i];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = value & 255;
    }
  }
  const at3 = (x, y) => {
    const i = (y * width + x) * channels;
    return [pixels[i], pixels[i + 1], pixels[i + 2]];
  };
  return { width, height, at: at3 };
}

/** How many pixels of a window rectangle are dark (printed text on paper). */
export function darkPixels(picture, rect, below = 110) {
  let dark = 0;
  const x0 = Math.max(0, Math.round(rect.left)), x1 = Math.min(picture.width, Math.round(rect.right));
  const y0 = Math.max(0, Math.round(rect.top)), y1 = Math.min(picture.height, Math.round(rect.bottom));
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const [r, g, b] = picture.at(x, y);
      if (r < below && g < below && b < below) dark++;
    }
  }
  return dark;
}

/** Clicks, as `click` does, the element that `finder` (a function body run in the page) answers. */
export async function clickFound(session, finder) {
  const found = await session.execute(finder);
  await session.command("POST", `/element/${found[ELEMENT]}/click`, {});
}
