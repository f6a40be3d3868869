// Edit mode in the real application under Xvfb, beside the backend's own time:
//  - grouping a page of 10,000 path segments and a page of 3,000 text
//    objects in the window's web engine (parsing the brief list_objects
//    answer included), beside the backend's time for that answer, with the
//    answer's size;
//  - the hover hit test on the drawing's groups, per pointer move (budget 2 ms);
//  - a live move of a 500-member contour with the mouse: time from the
//    release until the page is drawn again, beside the backend's own time
//    for that work (one group edit, the page rendered again); target 1.5.
//   node edit_bench.mjs [--quick]
import { execFileSync, spawnSync } from "node:child_process";
import { loadavg } from "node:os";
import { join } from "node:path";
import { Desktop, ROOT } from "../../tests/e2e/harness.mjs";
import { pointAtObject } from "../../tests/e2e/editMode.mjs";
import { bigContourPage, drawingPage, textPage } from "./make_pages.mjs";

const quick = process.argv.includes("--quick");
const ROUNDS = quick ? 1 : 5;
const SEGMENTS = quick ? 1_000 : 10_000;
const TEXTS = quick ? 300 : 3_000;
const HOVER_BUDGET_MS = 2;
const FRAME_MS = 50;
const INVOKE = process.env.TAVORIN_INVOKE ?? join(ROOT, "build/bin/tavorin-invoke");
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const ms = (value) => `${value.toFixed(2).padStart(8)} ms`;
const verdict = (ok) => (ok ? "met" : "MISSED");

/** The brief list_objects answer of page 1 and the backend's time for it. */
function briefAnswer(path) {
  const requests = [
    { cmd: "open_document", args: { path } },
    { cmd: "list_objects", args: { docId: 1, page: 0, brief: true } },
  ];
  const out = execFileSync(INVOKE, ["--time"], { input: requests.map((r) => JSON.stringify(r)).join("\n") + "\n", maxBuffer: 1 << 28 }).toString();
  const answer = JSON.parse(out.trim().split("\n")[1]);
  return { json: JSON.stringify(answer.ok), backendMs: answer.ms };
}

/**
 * The backend's own time for what the window waits for after a group move:
 * one edit_objects moving the first `count` objects of page 1, then that
 * page rendered `width` pixels wide. The median of `rounds`.
 */
function backendGroupMove(path, count, width, rounds) {
  const edits = Array.from({ length: count }, (_, object) => ({ object, op: { kind: "move", dx: 5, dy: 0 } }));
  const requests = [{ cmd: "open_document", args: { path } }, { cmd: "render_page", args: { docId: 1, index: 0, width } }];
  for (let round = 0; round < rounds; round++) {
    requests.push({ cmd: "edit_objects", args: { docId: 1, page: 0, edits } });
    requests.push({ cmd: "render_page", args: { docId: 1, index: 0, width } });
  }
  const out = execFileSync(INVOKE, ["--time"], { input: requests.map((r) => JSON.stringify(r)).join("\n") + "\n", maxBuffer: 1 << 28 }).toString();
  const lines = out.trim().split("\n").slice(2).map((line) => JSON.parse(line));
  const sums = [];
  for (let round = 0; round < rounds; round++) {
    const [edit, render] = [lines[2 * round], lines[2 * round + 1]];
    if (!("ok" in edit)) throw new Error(`edit_objects: ${JSON.stringify(edit)}`);
    sums.push({ edit: edit.ms, total: edit.ms + render.ms });
  }
  const mid = [...sums].sort((a, b) => a.total - b.total)[sums.length >> 1];
  return mid;
}

/** The backend's own time for the same move as 500 single-object edit_object calls, as the page once sent it. */
function backendSingleMoves(path, count) {
  const requests = [{ cmd: "open_document", args: { path } }];
  for (let object = 0; object < count; object++) {
    requests.push({ cmd: "edit_object", args: { docId: 1, page: 0, object, op: { kind: "move", dx: 5, dy: 0 } } });
  }
  const out = execFileSync(INVOKE, ["--time"], { input: requests.map((r) => JSON.stringify(r)).join("\n") + "\n", maxBuffer: 1 << 28 }).toString();
  return out.trim().split("\n").slice(1).reduce((sum, line) => sum + JSON.parse(line).ms, 0);
}

/**
 * A live move of the 500-member contour with the mouse: time from the
 * release until the page is drawn again, beside the backend's own time for
 * the same work (one group edit and the page rendered at the window's
 * width). Target: at most 1.5 times the backend's own time.
 */
async function groupMoveFigure(session, contour) {
  const editTab = `return [...document.querySelectorAll('.modes [role="tab"]')].find((b) => b.textContent.trim() === "Правка")`;
  await session.execute(`${editTab}.click()`);
  await session.waitFor(`return document.querySelector(".page-cell .object-overlay") !== null`);
  const layer = await session.execute(`const r = document.querySelector(".page-cell .object-overlay").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width };`);
  const px = layer.width / 595;
  // The page's objects are listed once the layer shows the contour under the pointer.
  await pointAtObject(session, { x: Math.round(layer.left + 104 * px), y: Math.round(layer.top + (842 - 700) * px) });
  const moves = [];
  let drawnWidth = 0;
  for (let round = 0; round < ROUNDS; round++) {
    // The first drawing into the page's canvas after the release is noted.
    await session.execute(`
      window.__released = null; window.__drawnAt = null; window.__drawnWidth = 0;
      if (!window.__hooked) {
        window.__hooked = true;
        for (const name of ["drawImage", "putImageData"]) {
          const own = CanvasRenderingContext2D.prototype[name];
          CanvasRenderingContext2D.prototype[name] = function (...args) {
            if (window.__released !== null && window.__drawnAt === null && this.canvas.classList.contains("page-base")) {
              window.__drawnAt = performance.now();
              window.__drawnWidth = this.canvas.width;
            }
            return own.apply(this, args);
          };
        }
        window.addEventListener("pointerup", () => { window.__released = performance.now(); }, true);
      }`);
    const dx = round % 2 ? -30 : 30;
    const x = Math.round(layer.left + (round % 2 ? 134 : 104) * px);
    const y = Math.round(layer.top + (842 - 700) * px);
    const step = (mx, my) => ({ type: "pointerMove", x: mx, y: my, origin: "viewport", duration: 30 });
    await session.command("POST", "/actions", {
      actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [
        step(x, y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 },
        step(x + dx / 2, y + 1), step(x + dx, y + 2), { type: "pause", duration: 50 }, { type: "pointerUp", button: 0 },
      ] }],
    });
    await session.waitFor(`return window.__drawnAt !== null`);
    moves.push(await session.execute(`return window.__drawnAt - window.__released`));
    drawnWidth = await session.execute(`return window.__drawnWidth`);
    await session.command("DELETE", "/actions").catch(() => undefined);
  }
  const members = await session.execute(`return document.querySelector(".object-box.selected")?.title ?? ""`);
  const backend = backendGroupMove(contour, 500, drawnWidth, Math.max(3, ROUNDS));
  const ratio = median(moves) / backend.total;
  const singles = backendSingleMoves(contour, 500);
  console.log(
    `live move of a 500-member contour (${members || "selected"}): ${ms(median(moves))} from the release until the page is drawn again ` +
      `(best ${Math.min(...moves).toFixed(1)}) beside the backend's own ${ms(backend.total)} (edit_objects ${backend.edit.toFixed(1)} ms, ` +
      `the page ${drawnWidth} px wide rendered again); ratio ${ratio.toFixed(2)}, target 1.5: ${verdict(ratio <= 1.5)}; ` +
      `the 500 single-object edit_object calls it replaces take ${singles.toFixed(1)} ms in the backend alone`,
  );
}

function bundle() {
  const esbuild = join(ROOT, "apps/desktop/web/node_modules/.bin/esbuild");
  const built = spawnSync(esbuild, [join(ROOT, "bench/edit/in_window.ts"), "--bundle", "--format=iife", "--target=es2020"]);
  if (built.status !== 0) throw new Error(`esbuild: ${built.stderr}`);
  return built.stdout.toString();
}

const desktop = await Desktop.start();
let session;
try {
  console.log(`edit mode${quick ? " (quick)" : ""}; load average ${loadavg().map((n) => n.toFixed(1)).join(" ")}`);
  const drawing = join(desktop.home, "drawing.pdf");
  const texts = join(desktop.home, "texts.pdf");
  const contour = join(desktop.home, "contour.pdf");
  drawingPage(drawing, SEGMENTS);
  textPage(texts, TEXTS);
  bigContourPage(contour, 500);
  const driver = await desktop.driver();
  session = await driver.session([contour]);
  await session.waitFor(`return document.querySelector(".modes") !== null`);
  await session.execute(bundle());

  // 1. Grouping in the window.
  const page = { width: 595, height: 842 };
  let hoverGroups = 0;
  for (const [label, path] of [[`${SEGMENTS} path segments`, drawing], [`${TEXTS} text objects`, texts]]) {
    const { json, backendMs } = briefAnswer(path);
    const times = [];
    // One round more than counted: the first warms the engine's compiler up.
    for (let round = -1; round < ROUNDS; round++) {
      times.push(
        await session.execute(
          `const t0 = performance.now();
           const groups = window.__editBench.groupObjects(JSON.parse(arguments[0]), arguments[1], true);
           const spent = performance.now() - t0;
           window.__benchGroups = groups;
           return spent;`,
          json,
          page,
        ),
      );
    }
    times.shift();
    const groups = await session.execute(`return window.__benchGroups.length`);
    const grouping = median(times);
    console.log(
      `grouping ${label}: ${ms(grouping)} in the window (best ${Math.min(...times).toFixed(1)}; ${groups} groups; answer ${(json.length / 1024).toFixed(0)} KiB) ` +
        `beside list_objects ${ms(backendMs)}; ratio ${(grouping / backendMs).toFixed(2)}; ${verdict(Math.min(...times) <= FRAME_MS)} the ${FRAME_MS} ms frame in the best round`,
    );
    // 2. Hover hit tests on the drawing's groups.
    if (path === drawing) {
      const perMove = await session.execute(
        `const groups = window.__benchGroups;
         const f = { paper: { width: 900, height: 1273.6 }, pageWidthPt: 595, pageHeightPt: 842, rotationDeg: 0 };
         let x = 7;
         const t0 = performance.now();
         for (let i = 0; i < 2000; i++) {
           x = (x * 48271) % 2147483647;
           window.__editBench.hitTest(groups, f, x % 900, (x >> 8) % 1273);
         }
         return (performance.now() - t0) / 2000;`,
      );
      hoverGroups = await session.execute(`return window.__benchGroups.length`);
      console.log(`hover hit test over ${hoverGroups} groups: ${ms(perMove)} per pointer move; ${verdict(perMove < HOVER_BUDGET_MS)} the ${HOVER_BUDGET_MS} ms budget`);
    }
  }

  // 3. A live move of a 500-member contour.
  await groupMoveFigure(session, contour);
} finally {
  await session?.close().catch(() => undefined);
  await desktop.stop();
}
