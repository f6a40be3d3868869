import { Desktop } from "../../tests/e2e/harness.mjs";
import { realDocuments } from "../common/real_documents.mjs";
const doc = realDocuments().gnuplot;
const desktop = await Desktop.start();
const driver = await desktop.driver();
const session = await driver.session([doc.path]);
try {
  await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`, 120_000);
  await new Promise((d) => setTimeout(d, 3000));
  await session.run(`
    window.__log = [];
    const real = window.fetch.bind(window);
    window.fetch = async (url, init) => {
      const name = decodeURIComponent(String(url).split("/")[3].split("?")[0]);
      const t = performance.now();
      const r = await real(url, init);
      window.__log.push({ name, start: t, end: performance.now() });
      return r;
    };
    // frame gaps
    window.__frames = [];
    let last = performance.now();
    const f = (now) => { window.__frames.push([last, now - last]); last = now; requestAnimationFrame(f); };
    requestAnimationFrame(f);
    return 1;`);
  await session.command("POST", "/actions", { actions: [{ type: "key", id: "k", actions: [
    { type: "keyDown", value: "\uE009" }, { type: "keyDown", value: "f" }, { type: "keyUp", value: "f" }, { type: "keyUp", value: "\uE009" }] }] });
  await session.waitFor(`return document.querySelector(".search-panel input") !== null`, 60_000);
  const words = process.argv.slice(2).length ? process.argv.slice(2) : ["histogram", "Kjift", "contour", "Kjift", "histogram", "Kjift"];
  for (const word of words) {
    const r = await session.run(`
      const field = document.querySelector(".search-panel input");
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      set.call(field, ""); field.dispatchEvent(new Event("input", { bubbles: true }));
      await new Promise((d) => setTimeout(d, 1500));
      window.__log = []; window.__frames = []; window.__p = [];
      const events = [];
      const countEl = document.querySelector(".search-count");
      const mo = new MutationObserver(() => events.push([performance.now(), countEl.textContent.slice(0,30), document.querySelectorAll(".search-hit").length, document.querySelectorAll(".search-mark").length]));
      mo.observe(document.querySelector(".search-panel"), { subtree: true, childList: true, characterData: true });
      const mo2 = new MutationObserver(() => events.push([performance.now(), "marks", document.querySelectorAll(".search-mark").length]));
      mo2.observe(document.querySelector(".page-scroll"), { subtree: true, childList: true });
      const t0 = performance.now();
      set.call(field, arguments[0]); field.dispatchEvent(new Event("input", { bubbles: true }));
      await new Promise((d) => setTimeout(d, 3000));
      mo.disconnect(); mo2.disconnect();
      const rel = (x) => Math.round((x - t0) * 10) / 10;
      return { p: (window.__p||[]).map(([t,...r]) => [rel(t),...r]).slice(0,80), events: events.map(([t, ...rest]) => [rel(t), ...rest]).slice(0, 40), log: window.__log.map((l) => [l.name, rel(l.start), rel(l.end)]), frames: window.__frames.filter(([s, g]) => g > 30).map(([s, g]) => [rel(s), Math.round(g)]) };`, word);
    console.log(word, JSON.stringify(r));
  }
} finally {
  await session.close();
  await desktop.stop();
}
