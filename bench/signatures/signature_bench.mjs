// Pictures and fonts crossing between the page and the backend, in the real
// application under Xvfb:
//  - a 12-megapixel photo (4000 × 3000) chosen in the signature panel: time
//    from the file handed to the chooser to the signature chosen in the
//    panel, and to its stamp shown after a click on the page; beside
//    add_signature's own time for the 2000 × 1500 picture the page sends
//    (read from the same request's Server-Timing). Target: stamp shown
//    within 1.5 s;
//  - the web process's peak resident memory over that work (VmHWM, reset
//    just before), beside its resident memory before it. Target: it grows
//    by at most 150 MB;
//  - a 5 MB font loaded and sent back for a glyph check (load_font, then
//    missing_glyphs with the font's bytes), in the window beside the two
//    commands' own time.
// Figures taken on a loaded machine vary widely; compare runs on a quiet one.
//   node signature_bench.mjs [--quick]
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Desktop, FIXTURES, limit } from "../../tests/e2e/harness.mjs";
import { signaturePhoto } from "../../tests/e2e/signatureFixtures.mjs";

const quick = process.argv.includes("--quick");
const [W, H] = quick ? [800, 600] : [4000, 3000];
const FOUR_PAGES = join(FIXTURES, "pdflatex-4-pages.pdf");
const ms = (value) => `${value.toFixed(0).padStart(7)} ms`;
const verdict = (ok) => (ok ? "met" : "MISSED");
const SHOWN_TARGET_MS = 1500;
const GROWTH_TARGET_MB = 150;
const BIG_FONT = "/usr/share/fonts/truetype/noto/NotoSansSignWriting-Regular.ttf";
const mb = (kb) => `${(kb / 1024).toFixed(0).padStart(5)} MB`;

/** The web processes started for this desktop (their HOME is its private folder). */
function webProcesses(home) {
  const found = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      if (!readFileSync(`/proc/${pid}/comm`, "latin1").startsWith("WebKitWebProces")) continue;
      if (readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").includes(`HOME=${home}`)) found.push(pid);
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

const status = (pid, key) => Number(new RegExp(`${key}:\\s+(\\d+)`).exec(readFileSync(`/proc/${pid}/status`, "latin1"))?.[1] ?? 0);

const desktop = await Desktop.start();
let session;
try {
  const driver = await desktop.driver();
  session = await driver.session([FOUR_PAGES]);
  await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
  const page = async (body, ...args) => {
    const out = await session.run(body, ...args);
    if (out && typeof out === "object" && "thrown" in out) throw new Error(JSON.stringify(out.thrown));
    return out;
  };
  console.log(`signatures${quick ? " (quick)" : ""}`);
  const photo = signaturePhoto(W, H);
  await page(`document.querySelectorAll(".modes button")[1].click();
    const until = async (found, what) => {
      for (const t0 = performance.now(); !found(); await new Promise((d) => setTimeout(d, 10)))
        if (performance.now() - t0 > arguments[1]) throw new Error("no " + what);
    };
    const library = () => [...document.querySelectorAll(".toolbar button")].find((b) => b.title === "Библиотека подписей");
    await until(library, "signature library button");
    library().click();
    await until(() => document.querySelector(".sig-panel input[type=file]"), "signature panel");
    window.__photo = new File([Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0))], "photo.png", { type: "image/png" });
    // The backend's own time of each command, from its answer's Server-Timing.
    window.__own = {};
    const fetchOwn = window.fetch;
    window.fetch = async function (url, init) {
      const response = await fetchOwn.call(this, url, init);
      const command = decodeURIComponent(String(url).split("/").pop().split("?")[0]);
      const own = /dur=([0-9.]+)/.exec(response.headers.get("Server-Timing") ?? "");
      if (own) window.__own[command] = Number(own[1]);
      return response;
    };
    return 1;`, photo.toString("base64"), limit(60_000));
  const processes = webProcesses(desktop.home);
  const before = processes.reduce((sum, pid) => sum + status(pid, "VmRSS"), 0);
  for (const pid of processes) writeFileSync(`/proc/${pid}/clear_refs`, "5");
  const timed = await page(`
    const input = document.querySelector(".sig-panel input[type=file]");
    const files = new DataTransfer();
    files.items.add(window.__photo);
    const t0 = performance.now();
    input.files = files.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));
    for (;;) {
      if (document.querySelector(".sig-item.active") || document.querySelector(".sig-error")) break;
      if (performance.now() - t0 > arguments[0]) throw new Error("no signature");
      await new Promise((d) => setTimeout(d, 2));
    }
    if (document.querySelector(".sig-error")) throw new Error(document.querySelector(".sig-error").textContent);
    const chosen = performance.now() - t0;
    const paper = document.querySelector('.page-cell[data-page="1"] .page-paper');
    const r = paper.getBoundingClientRect();
    paper.dispatchEvent(new MouseEvent("click", { bubbles: true, clientX: r.left + r.width / 2, clientY: r.top + r.height * 0.75 }));
    for (;;) {
      if (document.querySelector('.page-cell[data-page="1"] .stamp canvas')) break;
      if (performance.now() - t0 > arguments[0]) throw new Error("no stamp");
      await new Promise((d) => setTimeout(d, 2));
    }
    await new Promise((d) => requestAnimationFrame(() => d()));
    const shown = performance.now() - t0;
    const thumb = document.querySelector(".sig-thumb");
    return { chosen, shown, ink: [thumb.width, thumb.height] };`, limit(120_000));
  const peak = processes.reduce((sum, pid) => sum + status(pid, "VmHWM"), 0);
  const own = await page(`return window.__own["add_signature"]`);
  const shownOk = timed.shown <= SHOWN_TARGET_MS;
  const growth = (peak - before) / 1024;
  console.log(`  ${W} × ${H} photo to signature chosen ${ms(timed.chosen)}; to stamp shown ${ms(timed.shown)} (target ${SHOWN_TARGET_MS} ms: ${verdict(shownOk)})`);
  console.log(`  add_signature's own time for the picture sent ${ms(own)}; the page and the transport add ${ms(timed.shown - own)} (ratio ${(timed.shown / own).toFixed(2)}); ink ${timed.ink[0]} × ${timed.ink[1]}`);
  console.log(`  web process memory: ${mb(before)} before, peak ${mb(peak)} while adding (+${mb(peak - before).trim()}; target +${GROWTH_TARGET_MB} MB: ${verdict(growth <= GROWTH_TARGET_MB)})`);
  if (!quick) await fontFigure(page);
} finally {
  await session?.close();
  await desktop.stop();
}

/** A large font to the page and back: load_font, then missing_glyphs with its bytes. */
async function fontFigure(page) {
  const rounds = await page(`
    const out = [];
    for (let round = 0; round < 3; round++) {
      const t0 = performance.now();
      const font = await window.__TAVORIN__.invoke("load_font", { path: arguments[0] });
      const bytes = font.bytes instanceof Uint8Array ? font.bytes : Uint8Array.from(font.bytes);
      const loaded = performance.now();
      const own1 = window.__own["load_font"];
      await window.__TAVORIN__.invoke("missing_glyphs", { font: bytes, text: "Abc" });
      const checked = performance.now();
      out.push({ size: bytes.byteLength, load: loaded - t0, check: checked - loaded, own: own1 + window.__own["missing_glyphs"] });
    }
    return out;`, BIG_FONT);
  const best = rounds.reduce((a, b) => (a.load + a.check <= b.load + b.check ? a : b));
  console.log(
    `  a ${(best.size / 1048576).toFixed(1)} MB font loaded ${ms(best.load)} and sent back for a glyph check ${ms(best.check)} in the window ` +
      `beside the two commands' own ${ms(best.own)} (ratio ${((best.load + best.check) / best.own).toFixed(2)}; best of 3)`,
  );
}
