// The window as a person meets it: documents from the command line, a
// second launch and a drop open in tabs; closing with unsaved work asks
// first; the page's keys reach it past GTK; the self-test passes.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, describe, it } from "node:test";
import { APP, CTRL, Desktop, FIXTURES, limit, ROOT, SHIFT, waitFor, within } from "./harness.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const ONE = join(FIXTURES, "minimal-document.pdf");
const ARTIFACTS = join(ROOT, "build/e2e-artifacts");
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

async function withSession(args, test) {
  const session = await driver.session(args);
  try {
    return await test(session);
  } catch (error) {
    await keepScreenshot(session, test.name || "failure").catch(() => undefined);
    throw error;
  } finally {
    await session.close();
  }
}

async function keepScreenshot(session, name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  const shot = await session.command("GET", "/screenshot");
  const file = join(ARTIFACTS, `window-${name}.png`);
  writeFileSync(file, Buffer.from(shot, "base64"));
  return file;
}

const invoke = (session, command, args = {}) =>
  session.run("return await window.__TAVORIN__.invoke(arguments[0], arguments[1]);", command, args);
const tool = (name, args) => spawnSync(join(dirname(APP), name), args, { env: desktop.env, timeout: limit(60_000) });
const tabNames = (session) => session.execute(`return [...document.querySelectorAll(".tabs-bar .tab-name")].map((e) => e.textContent)`);
const activeTab = (session) => session.execute(`return document.querySelector(".tabs-bar .tab.current .tab-name")?.textContent`);
const windowTitle = (session) => invoke(session, "plugin:window|title");
// The page sets the window's title after its tabs change.
const waitForTitle = (session, title) =>
  waitFor(async () => (await windowTitle(session)) === title, { what: `the window title "${title}"`, session });
const waitForTabs = (session, names) =>
  session.waitFor(`const names = [...document.querySelectorAll(".tabs-bar .tab-name")].map((e) => e.textContent);
    return JSON.stringify(names) === ${JSON.stringify(JSON.stringify(names))};`);

async function find(session, selector) {
  const found = await session.command("POST", "/element", { using: "css selector", value: selector });
  return found[ELEMENT];
}
const click = async (session, selector) => session.command("POST", `/element/${await find(session, selector)}/click`, {});

/** Presses keys through WebDriver (GTK key events): `keys` is a list of [modifiers, key]. */
async function press(session, chords) {
  const actions = [];
  for (const [modifiers, key] of chords) {
    for (const modifier of modifiers) actions.push({ type: "keyDown", value: modifier });
    actions.push({ type: "keyDown", value: key }, { type: "keyUp", value: key });
    for (const modifier of [...modifiers].reverse()) actions.push({ type: "keyUp", value: modifier });
  }
  await session.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  await session.command("DELETE", "/actions");
}
// The empty window, once the page listens for dropped files: the version in
// its header comes from the same start-up step that starts listening.
const READY_FOR_DROPS = `return !!document.querySelector(".drop") && !!document.querySelector(".brand .version")?.textContent`;

describe("documents from outside open in tabs", () => {
  it("a PDF named on the command line opens in a tab named after it", async () => {
    await withSession([FOUR], async (session) => {
      await waitForTabs(session, ["pdflatex-4-pages.pdf"]);
      await session.waitFor(`return document.querySelectorAll(".page-cell").length > 0`);
      await waitForTitle(session, "pdflatex-4-pages.pdf — TavorinPDF");
      assert.deepEqual(await session.execute("return window.__errors"), []);
      await keepScreenshot(session, "command-line");
    });
  });

  it("a second launch with another file adds a tab in the same window", async () => {
    await withSession([FOUR], async (session) => {
      await waitForTabs(session, ["pdflatex-4-pages.pdf"]);
      const second = desktop.launch([ONE]);
      assert.deepEqual(await within(second.finished, "the second launch to end"), { code: 0, signal: null }, second.output());
      await waitForTabs(session, ["pdflatex-4-pages.pdf", "minimal-document.pdf"]);
      assert.equal(await activeTab(session), "minimal-document.pdf");
      await session.waitFor(`return document.querySelector(".tabs-bar .tab.current")?.getAttribute("aria-selected") === "true"`);
      assert.equal((await session.command("GET", "/window/handles")).length, 1);
      await waitForTitle(session, "minimal-document.pdf — TavorinPDF");
    });
  });

  it("files dragged from another program and dropped ask whether to merge; merged they open as one tab in Pages mode", async () => {
    await withSession([], async (session) => {
      await session.waitFor(READY_FOR_DROPS);
      // A real drag between two X clients: a small window offering the files, the pointer moved by the test extension.
      const dragged = tool("e2e-drag-files", ["640", "450", ONE, FOUR, "/tmp/notes.txt"]);
      assert.equal(dragged.status, 0, dragged.stderr?.toString());
      await session.waitFor(`return !!document.querySelector(".drop-choice-overlay")`);
      assert.equal(await session.execute(`return document.querySelector(".drop-choice h2").textContent`), "Принесли файлов: 2");
      await session.painted();
      await keepScreenshot(session, "merge-question");
      await click(session, ".drop-choice-remember input");
      await click(session, ".drop-choice-actions .primary");
      await waitForTabs(session, ["minimal-document.pdf и ещё 1"]);
      await session.waitFor(`return document.querySelector(".modes button.active")?.textContent === "Страницы"`);
      await session.waitFor(`return document.querySelector(".counts")?.textContent.startsWith("5 стр.")`);
      assert.equal(await session.execute(`return localStorage.getItem("tavorin.dropAnswer")`), "вместе");
      await session.execute(`localStorage.removeItem("tavorin.dropAnswer"); return 1;`);
    });
  });

  it("several files on the command line opened apart each get a tab named after its file, the hidden tabs too", async () => {
    const IMAGE = join(FIXTURES, "pdflatex-image.pdf");
    await withSession([FOUR, ONE, IMAGE], async (session) => {
      await session.waitFor(`return !!document.querySelector(".drop-choice-overlay")`);
      await click(session, ".drop-choice-actions button:not(.primary)");
      await waitForTabs(session, ["pdflatex-4-pages.pdf", "minimal-document.pdf", "pdflatex-image.pdf"]);
      assert.equal(await activeTab(session), "pdflatex-4-pages.pdf");
      await waitForTitle(session, "pdflatex-4-pages.pdf — TavorinPDF");
      await keepScreenshot(session, "opened-apart");
    });
  });

  it("with more tabs than the strip holds, a tab takes a click in its middle", async () => {
    const files = Array.from({ length: 12 }, (_, i) => join(desktop.home, `вкладка-${i + 1}.pdf`));
    for (const file of files) writeFileSync(file, readFileSync(ONE));
    await withSession(files, async (session) => {
      await session.waitFor(`return !!document.querySelector(".drop-choice-overlay")`);
      await click(session, ".drop-choice-actions button:not(.primary)");
      await session.waitFor(`return document.querySelectorAll(".tabs-bar .tab").length === 12`);
      assert.ok(await session.execute(`const bar = document.querySelector(".tabs-bar"); return bar.scrollWidth > bar.clientWidth;`), "the strip overflows");
      // WebDriver clicks the middle and refuses when something else would take the click there.
      await click(session, ".tabs-bar .tab:nth-child(3) .tab-name");
      await session.waitFor(`return document.querySelector(".tabs-bar .tab.current .tab-name")?.textContent === "вкладка-3.pdf"`);
      await waitForTitle(session, "вкладка-3.pdf — TavorinPDF");
      await session.waitFor(`return [...document.querySelectorAll(".page-cell .page-paper")].some((p) => p.offsetParent !== null && !p.classList.contains("busy"))`);
      await session.painted();
      await keepScreenshot(session, "many-tabs");
    });
  });

  it("a picture that cannot become a page is named with the hint to open it; the PDF beside it opens", async () => {
    await withSession([], async (session) => {
      await session.waitFor(READY_FOR_DROPS);
      const heic = join(desktop.home, "IMG_0001.HEIC");
      writeFileSync(heic, Buffer.from("\0\0\0\x18ftypheic", "binary"));
      // The shell hands every drop to the page as this event, as the drag above shows.
      await session.execute(
        `window.__TAVORIN_BRIDGE__.dispatch("tavorin://drag-drop", JSON.stringify({ type: "drop", paths: arguments[0], position: { x: 400, y: 300 } }));
         return 1;`,
        [heic],
      );
      await session.waitFor(`return !!document.querySelector(".drop-failed")`);
      const bar = await session.execute(`return document.querySelector(".drop-failed-text").textContent`);
      assert.ok(bar.startsWith("Не удалось прочитать: " + heic), bar);
      assert.match(bar, /HEIC/);
      assert.match(bar, /heif-convert/);
      await keepScreenshot(session, "failed-picture");
    });
  });
});

describe("closing the window", () => {
  it("with unsaved work asks; Cancel keeps the window and its work, Don't save closes it", async () => {
    await withSession([FOUR], async (session) => {
      await waitForTabs(session, ["pdflatex-4-pages.pdf"]);
      await session.waitFor(`return document.querySelectorAll(".page-cell").length > 0`);
      await press(session, [[[], "]"]]); // turns the page: unsaved work
      await session.waitFor(`return document.querySelector(".tabs-bar .tab.current")?.title === "pdflatex-4-pages.pdf"
        && document.querySelector(".counts")?.textContent.includes("·")`);
      // The window is found by an ASCII title; the page sets it again only when its own title changes.
      await invoke(session, "plugin:window|set_title", { label: "main", value: "guarded-window" });
      assert.equal(desktop.closeWindow("guarded-window"), true);
      await session.waitFor(`return !!document.querySelector(".closeguard")`);
      assert.match(await session.execute(`return document.querySelector(".closeguard p").textContent`), /pdflatex-4-pages\.pdf/);
      await keepScreenshot(session, "close-guard");
      await click(session, ".closeguard-actions button:nth-child(3)");
      await session.waitFor(`return !document.querySelector(".closeguard")`);
      assert.equal((await session.command("GET", "/window/handles")).length, 1);
      assert.ok(await session.execute(`return document.querySelector(".counts").textContent.length > 0`));

      // Asked again: the window and its work were kept.
      assert.equal(desktop.closeWindow("guarded-window"), true);
      await session.waitFor(`return !!document.querySelector(".closeguard")`);
      // The window goes away while the press is handled: pressed from the page, after this call has answered.
      await session.execute(`setTimeout(() => document.querySelector(".closeguard-actions button:nth-child(2)").click(), 50); return 1;`);
      await waitFor(async () => (await session.command("GET", "/window/handles").catch(() => [])).length === 0, {
        what: "Don't save to close the window",
      });
    });
  });
});

describe("the side column", () => {
  it("its head's menu shows whole over the page beside the narrow column and takes clicks there", async () => {
    await withSession([FOUR], async (session) => {
      await session.waitFor(`return !!document.querySelector(".sidebar-head-button")`);
      await click(session, ".sidebar-head-button");
      await session.waitFor(`return !!document.querySelector(".sidebar-menu")`);
      const reach = await session.execute(`const menu = document.querySelector(".sidebar-menu").getBoundingClientRect();
        const column = document.querySelector(".sidebar-box").getBoundingClientRect();
        const hit = document.elementFromPoint(menu.right - 6, menu.top + menu.height / 2);
        return { wider: menu.right > column.right, onTop: !!hit?.closest(".sidebar-menu") };`);
      assert.deepEqual(reach, { wider: true, onTop: true });
      await keepScreenshot(session, "side-menu");
      // WebDriver clicks the middle and refuses when something else would take the click there.
      await click(session, ".sidebar-menu [role=menuitem]");
      await session.waitFor(`return !!document.querySelector(".sidebar-show")`);
      // The column's state is remembered: shown again, so later tests see the usual layout.
      await click(session, ".sidebar-show");
      await session.waitFor(`return !!document.querySelector(".sidebar-head-button")`);
    });
  });

  it("its resizer follows the mouse: the column is as much wider as the pointer went, and back", async () => {
    await withSession([FOUR], async (session) => {
      await session.waitFor(`return !!document.querySelector(".sidebar-resizer")`);
      const width = () => session.execute(`return document.querySelector(".sidebar-box").getBoundingClientRect().width`);
      const grip = await session.execute(`const r = document.querySelector(".sidebar-resizer").getBoundingClientRect();
        return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`);
      const dragBy = (dx) =>
        session.command("POST", "/actions", {
          actions: [
            {
              type: "pointer",
              id: "mouse",
              parameters: { pointerType: "mouse" },
              actions: [
                { type: "pointerMove", ...grip, duration: 0 },
                { type: "pointerDown", button: 0 },
                { type: "pointerMove", x: grip.x + Math.round(dx / 2), y: grip.y, duration: 100 },
                { type: "pointerMove", x: grip.x + dx, y: grip.y, duration: 100 },
                { type: "pointerUp", button: 0 },
              ],
            },
          ],
        });
      const before = await width();
      await dragBy(60);
      await session.waitFor(`return Math.abs(document.querySelector(".sidebar-box").getBoundingClientRect().width - ${before + 60}) <= 1`);
      // A move after the release changes nothing: the drag ended with it.
      await session.command("POST", "/actions", {
        actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [{ type: "pointerMove", x: grip.x + 200, y: grip.y, duration: 50 }] }],
      });
      assert.ok(Math.abs((await width()) - before - 60) <= 1, "the column keeps the width it was dragged to");
      grip.x += 60;
      await dragBy(-60);
      await session.waitFor(`return Math.abs(document.querySelector(".sidebar-box").getBoundingClientRect().width - ${before}) <= 1`);
    });
  });
});

describe("keys", () => {
  it("the page's shortcuts reach the page; GTK takes none of them", async () => {
    await withSession([], async (session) => {
      await session.waitFor(`return !!document.querySelector(".drop")`);
      await session.execute(`window.__keys = [];
        window.addEventListener("keydown", (e) => window.__keys.push((e.ctrlKey ? "Ctrl+" : "") + (e.shiftKey ? "Shift+" : "") + e.key), true);
        return 1;`);
      const letters = ["z", "c", "v", "a", "s", "p", "f", "g"];
      await press(session, [...letters.map((key) => [[CTRL], key]), [[CTRL, SHIFT], "z"], [[], "\uE031"], [[], "\uE033"], [[], "\uE017"]]);
      await session.waitFor(`return window.__keys.filter((k) => !/^(Ctrl\\+)?(Shift\\+)?(Control|Shift)$/.test(k)).length >= 12`);
      const seen = await session.execute(`return window.__keys.filter((k) => !/^(Ctrl\\+)?(Shift\\+)?(Control|Shift)$/.test(k))`);
      assert.deepEqual(seen, [...letters.map((key) => `Ctrl+${key}`), "Ctrl+Shift+Z", "F1", "F3", "Delete"]);
    });
  });
});

describe("the system clipboard", () => {
  // Presses through the X server, so the page sees a person's gesture.
  const pointer = (title, ...args) => assert.equal(tool("e2e-pointer", [title, ...args.map(String)]).status, 0);
  const clipboard = () => tool("e2e-clipboard", []).stdout.toString().trim();
  async function menuItem(session, title, x, y, index) {
    pointer(title, 3, x, y);
    await session.waitFor(`return document.querySelectorAll(".context-menu button").length > 0`);
    const [left, top] = await session.execute(
      `const box = document.querySelectorAll(".context-menu button")[arguments[0]].getBoundingClientRect();
       return [Math.round(box.left + 10), Math.round(box.top + box.height / 2)];`,
      index,
    );
    pointer(title, 1, left, top);
  }

  it("copied text and an area snapshot reach it", async () => {
    await withSession([FOUR], async (session) => {
      await session.waitFor(`return !!document.querySelector('.page-cell[data-page="1"] .text-layer span')`);
      await invoke(session, "plugin:window|set_title", { label: "main", value: "clipboard-window" });
      await session.execute(`const span = document.querySelector('.page-cell[data-page="1"] .text-layer span');
        const range = document.createRange(); range.selectNodeContents(span);
        getSelection().removeAllRanges(); getSelection().addRange(range); return 1;`);
      const expected = await session.execute(`return getSelection().toString()`);
      await menuItem(session, "clipboard-window", 500, 300, 0); // "Копировать"
      await session.waitFor(`return document.querySelector(".status-note")?.textContent === "Скопировано"`);
      assert.equal(clipboard(), `text ${expected.trim()}`);

      await menuItem(session, "clipboard-window", 500, 300, 4); // "Снимок области"
      await session.waitFor(`return document.querySelector(".page-paper.drawing") !== null`);
      pointer("clipboard-window", 1, 300, 250, 700, 500);
      await session.waitFor(`return document.querySelector(".status-note")?.textContent === "Снимок скопирован"`);
      // 400 x 250 pixels of a page shown 1081 pixels wide, cut from its rendering 1653 pixels wide.
      assert.match(clipboard(), /^image 61\dx38\d$/);
    });
  });
});

describe("self-test", () => {
  it("drives the document road and ends with a working render, nothing broken", async () => {
    const selftestDriver = await desktop.driver({ TAVORIN_SELFTEST: "1" });
    const log = join(desktop.dataDir, "diagnostic.log");
    const start = existsSync(log) ? readFileSync(log, "utf8").length : 0;
    const session = await selftestDriver.session([]);
    try {
      const added = await waitFor(() => {
        const text = existsSync(log) ? readFileSync(log, "utf8").slice(start) : "";
        return /^печать: |ИТОГ: СЛОМАНО/m.test(text) && text;
      }, { what: "the self-test's last line in the diagnostic log", session });
      // The page's version and update lines fall in between as they come.
      const lines = added.split("\n").filter((line) => line && !/^(из webview|версия: |обновление: )/.test(line));
      assert.equal(lines[0], "--- запуск приложения ---");
      assert.match(lines[1], /^--- самодиагностика \d{4}-\d\d-\d\dT[\d:.]+Z ---$/);
      assert.ok(lines.includes("ИТОГ: отрисовка работает"), added);
      assert.ok(!added.includes("СЛОМАНО"), added);
      assert.ok(lines.some((line) => /^миниатюры: готово 2 из 2, первая 120×160$/.test(line)), added);
      assert.ok(lines.includes(`pageText: кусков 1, первый "One"`), added);
      assert.ok(lines.some((line) => line.startsWith("сдвинутый лист 300×400: кусков 1,") && line.endsWith("— в границах листа")), added);
      assert.ok(lines.some((line) => line.startsWith("openExternal отверг чужую схему: ")), added);
      // Printing goes through the window's print facility: its private file is written and removed.
      assert.ok(lines.includes("печать: файл для печати записан и убран"), added);
      assert.ok(!added.includes("blob"), added);
    } finally {
      await session.close();
    }
  });
});
