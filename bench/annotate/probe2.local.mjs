import { execSync } from "node:child_process";
import { Desktop } from "../../tests/e2e/harness.mjs";
import { realDocuments } from "../common/real_documents.mjs";
import { threads, diff } from "/tmp/probe/cpu.mjs";
const doc = realDocuments().gnuplot;
const desktop = await Desktop.start();
const driver = await desktop.driver();
const before = new Set(execSync("pgrep -x tavorin || true").toString().split("\n").filter(Boolean));
const session = await driver.session([doc.path]);
const app = execSync("pgrep -x tavorin || true").toString().split("\n").filter(Boolean).find((p) => !before.has(p));
const web = execSync(`ps -o pid=,comm= --ppid ${app}`).toString().split("\n").filter((l) => /WebKitWebProces/.test(l))[0].trim().split(/ +/)[0];
console.log("app", app, "web", web);
const SETTLED = `return document.querySelector(".page-cell .page-paper.busy, .thumb .thumb-sheet.pending") === null;`;
try {
  await session.waitFor(SETTLED, 120_000);
  console.log("focus", await session.execute("return [document.hasFocus(), document.activeElement?.tagName, document.readyState]"));
  await session.command("POST", "/actions", { actions: [{ type: "key", id: "k", actions: [
    { type: "keyDown", value: "\uE009" }, { type: "keyDown", value: "f" }, { type: "keyUp", value: "f" }, { type: "keyUp", value: "\uE009" }] }] });
  await session.waitFor(`return document.querySelector(".search-panel input") !== null`, 20_000).catch(async (e) => { console.log("no panel", await session.execute("return [document.hasFocus(), document.activeElement?.tagName]")); throw e; });
  const words = process.argv.slice(2);
  for (const word of words) {
    await session.waitFor(SETTLED, 120_000);
    await session.run(`const field = document.querySelector(".search-panel input");
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      set.call(field, ""); field.dispatchEvent(new Event("input", { bubbles: true })); return 1;`);
    await session.waitFor(`return /Введите/.test(document.querySelector(".search-count").textContent) && !document.querySelector(".search-mark")`);
    await session.waitFor(SETTLED, 120_000);
    await new Promise((d) => setTimeout(d, 1000));
    const a = { app: threads(app), web: threads(web) };
    const t = Date.now();
    const r = await session.run(`const field = document.querySelector(".search-panel input");
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      const t0 = performance.now();
      set.call(field, arguments[0]); field.dispatchEvent(new Event("input", { bubbles: true }));
      for (;;) {
        await new Promise((d) => setTimeout(d, 5));
        const c = document.querySelector(".search-count").textContent;
        if (/Ищу|Введите/.test(c)) continue;
        if (/Ничего/.test(c)) break;
        const n = /(\\d+)\\D*$/.exec(c); if (n && document.querySelectorAll(".search-hit").length === Number(n[1]) && document.querySelector(".search-mark")) break;
      }
      return performance.now() - t0;`, word);
    const wall = Date.now() - t;
    const b = { app: threads(app), web: threads(web) };
    // the same span idle, for the polling's own cost
    const a2 = { app: threads(app), web: threads(web) };
    await new Promise((d) => setTimeout(d, wall));
    const b2 = { app: threads(app), web: threads(web) };
    console.log(word, Math.round(r), "ms in page,", wall, "wall; cpu ms app", JSON.stringify(diff(a.app, b.app)), "web", JSON.stringify(diff(a.web, b.web)), "| idle app", JSON.stringify(diff(a2.app, b2.app)), "web", JSON.stringify(diff(a2.web, b2.web)));
  }
} finally {
  await session.close();
  await desktop.stop();
}
