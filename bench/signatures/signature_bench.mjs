// A signature from a photo in the real application under Xvfb:
//  - a 12-megapixel photo (4000 × 3000) chosen in the signature panel: time
//    from the file handed to the chooser to the signature chosen in the
//    panel, and to its stamp shown after a click on the page; beside
//    add_signature's own time for the 2000 × 1500 picture the page sends
//    (the floor), and the JSON the whole photo would have cost;
//  - the web process's peak resident memory over that work (VmHWM, reset
//    just before), beside its resident memory before it.
// Figures taken on a loaded machine vary widely; compare runs on a quiet one.
//   node signature_bench.mjs [--quick]
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Desktop, FIXTURES } from "../../tests/e2e/harness.mjs";
import { signaturePhoto } from "../../tests/e2e/signatureFixtures.mjs";

const quick = process.argv.includes("--quick");
const [W, H] = quick ? [800, 600] : [4000, 3000];
const FOUR_PAGES = join(FIXTURES, "pdflatex-4-pages.pdf");
const ms = (value) => `${value.toFixed(0).padStart(7)} ms`;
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
  await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`, 60_000);
  const page = async (body, ...args) => {
    const out = await session.run(body, ...args);
    if (out && typeof out === "object" && "thrown" in out) throw new Error(JSON.stringify(out.thrown));
    return out;
  };
  console.log(`signatures${quick ? " (quick)" : ""}`);
  const photo = signaturePhoto(W, H);
  await page(`document.querySelectorAll(".modes button")[1].click(); await new Promise((d) => setTimeout(d, 300));
    [...document.querySelectorAll(".toolbar button")].find((b) => b.title === "Библиотека подписей").click();
    await new Promise((d) => setTimeout(d, 300));
    window.__photo = new File([Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0))], "photo.png", { type: "image/png" });
    return 1;`, photo.toString("base64"));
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
      if (performance.now() - t0 > 120000) throw new Error("no signature");
      await new Promise((d) => setTimeout(d, 2));
    }
    if (document.querySelector(".sig-error")) throw new Error(document.querySelector(".sig-error").textContent);
    const chosen = performance.now() - t0;
    const paper = document.querySelector('.page-cell[data-page="1"] .page-paper');
    const r = paper.getBoundingClientRect();
    paper.dispatchEvent(new MouseEvent("click", { bubbles: true, clientX: r.left + r.width / 2, clientY: r.top + r.height * 0.75 }));
    for (;;) {
      if (document.querySelector('.page-cell[data-page="1"] .stamp canvas')) break;
      if (performance.now() - t0 > 120000) throw new Error("no stamp");
      await new Promise((d) => setTimeout(d, 2));
    }
    await new Promise((d) => requestAnimationFrame(() => d()));
    const shown = performance.now() - t0;
    const thumb = document.querySelector(".sig-thumb");
    return { chosen, shown, ink: [thumb.width, thumb.height] };`);
  const peak = processes.reduce((sum, pid) => sum + status(pid, "VmHWM"), 0);
  const floor = await page(`
    // The floor: the backend's own extraction of the picture the page sends.
    const sent = Math.min(1, 2000 / Math.max(arguments[0], arguments[1]));
    const w = Math.max(1, Math.round(arguments[0] * sent)), h = Math.max(1, Math.round(arguments[1] * sent));
    const c = document.createElement("canvas"); c.width = w; c.height = h;
    const bitmap = await createImageBitmap(window.__photo);
    c.getContext("2d").drawImage(bitmap, 0, 0, w, h); bitmap.close();
    const rgba = Array.from(c.getContext("2d").getImageData(0, 0, w, h).data);
    const t1 = performance.now();
    const answer = await window.__TAVORIN__.invoke("add_signature", { width: w, height: h, rgba });
    const own = performance.now() - t1;
    await window.__TAVORIN__.invoke("remove_signature", { id: answer.id });
    return { own, w, h };`, W, H);
  Object.assign(timed, floor);
  // A byte as JSON costs about 3.6 characters on average ("123," etc.).
  const sentJson = (timed.w * timed.h * 4 * 3.6) / 1048576;
  const wholeJson = (W * H * 4 * 3.6) / 1048576;
  console.log(`  ${W} × ${H} photo to signature chosen ${ms(timed.chosen)}; to stamp shown ${ms(timed.shown)}`);
  console.log(`  add_signature alone for the ${timed.w} × ${timed.h} picture sent ${ms(timed.own)}; the page adds ${ms(timed.shown - timed.own)} (ratio ${(timed.shown / timed.own).toFixed(2)}); ink ${timed.ink[0]} × ${timed.ink[1]}`);
  console.log(`  sent about ${sentJson.toFixed(0)} MB of JSON instead of ${wholeJson.toFixed(0)} MB for the whole photo (${(wholeJson / sentJson).toFixed(1)}× less)`);
  console.log(`  web process memory: ${mb(before)} before, peak ${mb(peak)} while adding (+${mb(peak - before).trim()})`);
} finally {
  await session?.close();
  await desktop.stop();
}
