// End-to-end tests of the real application: started by WebKitWebDriver
// under Xvfb with a private session bus and private folders, its page
// driven over WebDriver.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, inSession, FIXTURES, quietMoment, waitFor, within } from "./harness.mjs";

const PDF = join(FIXTURES, "minimal-document.pdf");
const OTHER_PDF = join(FIXTURES, "pdflatex-4-pages.pdf");
const A4_PDF = OTHER_PDF;  // 595.276 x 841.89 points: 1240 pixels wide is 1754 high

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

const withSession = (args, test) => inSession(driver, args, test);

const invoke = (session, command, args = {}) =>
  session.run("return await window.__TAVORIN__.invoke(arguments[0], arguments[1]);", command, args);

// Native dialogs are found by their title and closed the way a window manager closes them.
const closeWhenShown = (title) => waitFor(() => desktop.closeWindow(title), { what: `the dialog "${title}" to be shown` });

describe("the page", () => {
  it("loads from the application's own origin with no recorded error", async () => {
    await withSession([], async (session) => {
      await session.waitFor(`return document.getElementById("root").childElementCount > 0`);
      const state = await session.execute(`return {
        href: location.href, title: document.title, errors: window.__errors,
        children: document.getElementById("root").childElementCount }`);
      assert.deepEqual(state, { href: "tavorin://localhost/index.html", title: "TavorinPDF", errors: [], children: 1 });
      assert.equal(session.capabilities.browserName, "TavorinPDF");
    });
  });

  it("stays on its origin: other addresses and new windows are refused", async () => {
    await withSession([], async (session) => {
      await session.execute(`window.__stayed = true; location.href = "file:///etc/passwd"; return 1;`);
      await quietMoment();
      assert.deepEqual(await session.execute("return [location.href, window.__stayed]"), ["tavorin://localhost/index.html", true]);
      assert.equal(await session.execute(`return window.open("tavorin://localhost/index.html") === null`), true);
      const handles = await session.command("GET", "/window/handles");
      assert.equal(handles.length, 1);
    });
  });
});

describe("commands", () => {
  it("answer in each form: JSON, raw bytes, the error object, a refusal", async () => {
    await withSession([], async (session) => {
      assert.equal(await invoke(session, "selftest_enabled"), false);
      assert.deepEqual(await invoke(session, "take_pending_files"), []);

      const missing = join(desktop.home, "missing.pdf");
      const error = await invoke(session, "open_document", { path: missing, password: null });
      assert.equal(error.thrown.code, "io");
      assert.match(error.thrown.message, /^не удалось открыть файл: /);

      assert.deepEqual(await invoke(session, "write_diagnostic", {}), {
        thrown: "invalid args `line` for command `write_diagnostic`: command write_diagnostic missing required key line",
      });
      assert.deepEqual(await invoke(session, "no_such_command"), { thrown: "Command no_such_command not found" });
    });
  });

  it("page pictures reach the page as an ArrayBuffer, beside the request or in the body", async () => {
    await withSession([], async (session) => {
      const opened = await invoke(session, "open_document", { path: A4_PDF, password: null });
      const render = `const [docId, width, handoff] = arguments;
        window.__TAVORIN_HANDOFF__ = handoff;
        const buffer = await window.__TAVORIN__.invoke("render_page", { docId, index: 0, width });
        const header = new DataView(buffer, 0, 8);
        const pixels = new Uint8Array(buffer, 8);
        let opaque = true;
        for (let i = 3; i < pixels.length; i += 4 * 997) opaque &&= pixels[i] === 255;
        // Every byte counts, so a picture filled only in part differs.
        let sum = 0;
        for (let i = 0; i < pixels.length; i++) sum = (sum * 31 + pixels[i]) >>> 0;
        return { kind: Object.prototype.toString.call(buffer), length: buffer.byteLength,
                 width: header.getUint32(0, true), height: header.getUint32(4, true), opaque, sum };`;
      const sums = [];
      for (const handoff of [true, false]) {
        const { sum, ...picture } = await session.run(render, opened.docId, 1240, handoff);
        assert.deepEqual(picture, {
          kind: "[object ArrayBuffer]", length: 8 + 1240 * 1754 * 4, width: 1240, height: 1754, opaque: true,
        });
        sums.push(sum);
      }
      assert.equal(sums[0], sums[1], "the same pixels beside the request as in the body");
      // Several pictures under way at once each reach their own request whole.
      const many = await session.run(`const [docId] = arguments;
        window.__TAVORIN_HANDOFF__ = true;
        const widths = [900, 1000, 1100, 1200, 1300, 1400];
        const buffers = await Promise.all(
          widths.map((width) => window.__TAVORIN__.invoke("render_page", { docId, index: 0, width })));
        return buffers.map((buffer) => {
          const pixels = new Uint8Array(buffer, 8);
          let blank = 0;
          for (let i = 3; i < pixels.length; i += 4) blank += pixels[i] === 0 ? 1 : 0;
          return { width: new DataView(buffer).getUint32(0, true), length: buffer.byteLength, blank };
        });`, opened.docId);
      assert.deepEqual(
        many.map(({ width, blank }) => ({ width, blank })),
        [900, 1000, 1100, 1200, 1300, 1400].map((width) => ({ width, blank: 0 })),
      );
      // Small answers always travel in the body.
      const { sum: _small, ...small } = await session.run(render, opened.docId, 20, true);
      assert.deepEqual(small, {
        kind: "[object ArrayBuffer]", length: 8 + 20 * 28 * 4, width: 20, height: 28, opaque: true,
      });
    });
  });

  it("byte buffers cross as raw bytes both ways: beside the request or after its JSON, and back in place", async () => {
    await withSession([], async (session) => {
      const sent = Buffer.alloc(100_000);
      for (let i = 0; i < sent.length; i++) sent[i] = (i * 7919) % 251;
      // How each request went, and what reached the file.
      const send = async (form) => {
        const { path, url } = await session.run(`const [bytes, form] = arguments;
          const helper = window.__TAVORIN_SEND_BYTES__;
          if (form !== "beside") delete window.__TAVORIN_SEND_BYTES__;
          const fetchOwn = window.fetch;
          let url = null;
          window.fetch = (address, init) => {
            if (String(address).includes("/write_temp_pdf")) url = String(address);
            return fetchOwn(address, init);
          };
          try {
            const data = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
            const path = await window.__TAVORIN__.invoke("write_temp_pdf", { bytes: form === "numbers" ? Array.from(data) : data });
            return { path, url };
          } finally {
            window.fetch = fetchOwn;
            if (helper) window.__TAVORIN_SEND_BYTES__ = helper;
          }`, sent.toString("base64"), form);
        assert.ok(readFileSync(path).equals(sent), form);
        return url;
      };
      assert.match(await send("beside"), /write_temp_pdf\?.*beside=\d+/);
      assert.match(await send("body"), /write_temp_pdf\?.*head=\d+/);
      assert.doesNotMatch(await send("numbers"), /beside|head/);

      // A font file's bytes come back as bytes, beside the request or in the body.
      const font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
      for (const handoff of [true, false]) {
        const back = await session.run(`window.__TAVORIN_HANDOFF__ = arguments[1];
          const font = await window.__TAVORIN__.invoke("load_font", { path: arguments[0] });
          window.__TAVORIN_HANDOFF__ = true;
          let text = "";
          for (const byte of font.bytes) text += String.fromCharCode(byte);
          return { name: font.name, kind: Object.prototype.toString.call(font.bytes), bytes: btoa(text) };`, font, handoff);
        assert.equal(back.name, "DejaVu Sans", JSON.stringify(back).slice(0, 300));
        assert.equal(back.kind, "[object Uint8Array]");
        assert.ok(Buffer.from(back.bytes, "base64").equals(readFileSync(font)), `handoff ${handoff}`);
      }

      // A request naming bytes that were never handed over is refused.
      const refused = await session.run(`const response = await fetch("ipc://localhost/write_temp_pdf?bytes=1&beside=4000000", { method: "POST", body: "{}" });
        return [response.headers.get("X-Tavorin-Answer"), await response.text()];`);
      assert.deepEqual(refused, ["rejection", "байты запроса не дошли до приложения"]);
    });
  });

  it("a page picture the page cannot take is refused at once with the reason", async () => {
    await withSession([], async (session) => {
      const opened = await invoke(session, "open_document", { path: A4_PDF, password: null });
      const refused = "ответ не передан странице: мост страницы не установлен";
      // A whole page and a side-column thumbnail travel beside the request;
      // a tiny picture still comes in the body, which needs no bridge.
      for (const [width, expected] of [[1240, refused], [120, refused], [20, "answered"]]) {
        const outcome = await session.run(`const bridge = window.__TAVORIN_BRIDGE__;
          delete window.__TAVORIN_BRIDGE__;
          try {
            await window.__TAVORIN__.invoke("render_page", { docId: arguments[0], index: 0, width: arguments[1] });
            return "answered";
          } catch (thrown) {
            return thrown;
          } finally {
            window.__TAVORIN_BRIDGE__ = bridge;
          }`, opened.docId, width);
        assert.equal(outcome, expected, `${width} px`);
      }
    });
  });

  it("run one at a time in arrival order, off the window's thread: shell operations answer meanwhile", async () => {
    await withSession([], async (session) => {
      // The engine reads all of a file that only starts like a PDF before it gives up.
      const slow = join(desktop.home, "slow.pdf");
      writeFileSync(slow, Buffer.concat([Buffer.from("%PDF-1.7\n"), Buffer.alloc(48 << 20, "0 obj stream endstream endobj\n")]));
      const order = await session.run(`const [slow] = arguments;
        const order = [];
        const note = (name, call) => call.then(() => order.push(name), () => order.push(name));
        await Promise.all([
          note("open slow", window.__TAVORIN__.invoke("open_document", { path: slow, password: null })),
          note("close", window.__TAVORIN__.invoke("close_document", { docId: 99 })),
          note("version", window.__TAVORIN__.invoke("plugin:app|version")),
        ]);
        return order;`, slow);
      assert.deepEqual(order, ["version", "open slow", "close"]);
    });
  });

  it("shell operations: version and title are served, window changes are refused", async () => {
    await withSession([], async (session) => {
      assert.equal(await invoke(session, "plugin:app|version"), "0.1.50");
      assert.equal(await invoke(session, "plugin:window|set_title", { label: "main", value: "Документ — TavorinPDF" }), null);
      assert.equal(await invoke(session, "plugin:window|title"), "Документ — TavorinPDF");
      for (const refused of ["plugin:window|set_size", "plugin:window|center", "plugin:process|exit",
                             "plugin:window-state|save_window_state"]) {
        assert.deepEqual(await invoke(session, refused), { thrown: `${refused} not allowed on window "main"` });
      }
    });
  });
});

describe("files from outside", () => {
  it("a PDF named on the command line waits for the page in the queue", async () => {
    await withSession([PDF, "--some-option", join(desktop.home, "missing.pdf"), desktop.home], async (session) => {
      // The page takes the queue when it starts: the PDF alone was in it, and it opens in a tab of its own.
      await session.waitFor(`return [...document.querySelectorAll(".tab-name")].map((e) => e.textContent).join() === "minimal-document.pdf"`);
      assert.deepEqual(await invoke(session, "take_pending_files"), []);
      assert.equal(await session.execute(`return document.querySelector(".drop-failed, .statusbar .err")`), null);
    });
  });

  it("a second launch hands its files to the running application and ends", async () => {
    await withSession([], async (session) => {
      await session.execute(`window.__seen = [];
        const bridge = window.__TAVORIN_BRIDGE__, dispatch = bridge.dispatch;
        // Kept from the page, which would take the files itself.
        bridge.dispatch = (name, payload) => { window.__seen.push([name, payload]); if (name !== "tavorin://open-files") dispatch(name, payload); };
        return 1;`);
      const second = desktop.launch([OTHER_PDF, PDF]);
      assert.deepEqual(await within(second.finished, "the second launch to end"), { code: 0, signal: null }, second.output());
      await session.waitFor("return window.__seen.length > 0");
      assert.deepEqual(await session.execute("return window.__seen"), [["tavorin://open-files", "null"]]);
      assert.deepEqual(await invoke(session, "take_pending_files"), [realpathSync(OTHER_PDF), realpathSync(PDF)]);

      // A launch without files hands nothing over: the next one with a file is the only event after it.
      const empty = desktop.launch([]);
      assert.deepEqual(await within(empty.finished, "the empty launch to end"), { code: 0, signal: null }, empty.output());
      const third = desktop.launch([PDF]);
      assert.deepEqual(await within(third.finished, "the third launch to end"), { code: 0, signal: null }, third.output());
      await session.waitFor("return window.__seen.length > 1");
      assert.equal(await session.execute("return window.__seen.length"), 2);
      assert.deepEqual(await invoke(session, "take_pending_files"), [realpathSync(PDF)]);
    });
  });
});

describe("sessions one after another", () => {
  // What the session bus says, as "gdbus call" prints it: "(true,)", "(uint32 1234,)".
  const busCall = (method, ...args) =>
    spawnSync("gdbus", ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method", `org.freedesktop.DBus.${method}`, ...args], { env: desktop.env, encoding: "utf8" }).stdout;
  const ownsName = () => busCall("NameHasOwner", "app.tavorin.desktop").includes("true");
  const onBus = (pid) =>
    [...busCall("ListNames").matchAll(/':[0-9.]+'/g)].some(([name]) => busCall("GetConnectionUnixProcessID", name.slice(1, -1)).includes(`uint32 ${pid},`));
  const automationPids = () =>
    readdirSync("/proc").filter((entry) => /^[0-9]+$/.test(entry)).filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0").includes("--automation");
      } catch {
        return false;
      }
    });

  it("a session started while the last instance is still ending waits for it, then gets its own window", async () => {
    const last = desktop.launch([]);
    await waitFor(ownsName, { what: "the first instance to own the application's name" });
    const before = new Set(automationPids());
    const opening = driver.session([]);
    // The new start is on the bus while the name is still taken: it waits there, or it has given up.
    const started = await waitFor(() => automationPids().find((pid) => !before.has(pid) && onBus(pid)), { what: "the session's instance to reach the bus" });
    assert.ok(ownsName(), "the first instance still runs");
    last.kill("SIGTERM");
    const session = await within(opening, "the session's window");
    try {
      assert.equal(await session.execute("return document.readyState"), "complete");
      assert.ok(automationPids().includes(started), "the session drives the instance that waited");
    } finally {
      await session.close();
    }
  });
});

describe("closing the window", () => {
  // The shell asks the page through its bridge; here the bridge's answer is
  // replaced, so each case shows what the shell does with an answer.
  const answerCloseWith = (session, body) =>
    session.execute(`window.__asked = 0;
      window.__TAVORIN_BRIDGE__.requestClose = () => { window.__asked++; ${body} };
      return 1;`);
  const windowCount = async (session) => (await session.command("GET", "/window/handles")).length;
  /** Waits until the window is gone; answers when that was seen. */
  const waitUntilClosed = (session, what) =>
    waitFor(async () => (await windowCount(session).catch(() => 0)) === 0 && Date.now(), { what });

  it("stays open when the page stops it, and closes when the page lets it", async () => {
    await withSession([], async (session) => {
      await invoke(session, "plugin:window|set_title", { value: "closing-1" });
      await answerCloseWith(session, "return Promise.resolve(false);");
      assert.equal(desktop.closeWindow("closing-1"), true);
      await session.waitFor("return window.__asked === 1");
      // Asked again only once the first question is over: the "no" kept the window.
      assert.equal(desktop.closeWindow("closing-1"), true);
      await session.waitFor("return window.__asked === 2");
      assert.equal(await windowCount(session), 1);

      await answerCloseWith(session, "return Promise.resolve(true);");
      assert.equal(desktop.closeWindow("closing-1"), true);
      await waitUntilClosed(session, "the window to close once the page lets it");
    });
  });

  it("closes anyway when the page does not answer, or has no bridge", async () => {
    await withSession([], async (session) => {
      await invoke(session, "plugin:window|set_title", { value: "closing-2" });
      // A page stuck in a long script, which in the end would even say no:
      // the window closes all the same once the shell stops waiting for it.
      await answerCloseWith(session, "const end = Date.now() + 30000; while (Date.now() < end); return false;");
      const asked = Date.now();
      assert.equal(desktop.closeWindow("closing-2"), true);
      const closed = await waitUntilClosed(session, "an unanswered question not to keep the window open");
      assert.ok(closed - asked >= 4000, `the page had its time to answer: closed after ${closed - asked} ms`);
    });
    await withSession([], async (session) => {
      await invoke(session, "plugin:window|set_title", { value: "closing-3" });
      await session.execute("delete window.__TAVORIN_BRIDGE__; return 1;");
      assert.equal(desktop.closeWindow("closing-3"), true);
      await waitUntilClosed(session, "a page without its bridge not to hold the window");
    });
  });
});

describe("native dialogs", () => {
  // Each dialog is found by its title and closed the way a window manager
  // closes it; the page's call then resolves as for a cancelled dialog.

  it("open, save and message dialogs answer the page when dismissed", async () => {
    await withSession([], async (session) => {
      const calls = [
        ["plugin:dialog|open", { options: { title: "dialog-open", multiple: true,
          filters: [{ name: "Документы и картинки", extensions: ["pdf", "png"] }, { name: "PDF", extensions: ["pdf"] }] } }],
        ["plugin:dialog|open", { options: { title: "dialog-folder", directory: true } }],
        ["plugin:dialog|save", { options: { title: "dialog-save", defaultPath: "Документ.pdf",
          filters: [{ name: "PDF", extensions: ["pdf"] }] } }],
        ["plugin:dialog|message", { message: "Проверка", title: "dialog-message", kind: "info" }],
      ];
      for (const [operation, args] of calls) {
        await session.execute(`window.__answer = undefined;
          window.__TAVORIN__.invoke(arguments[0], arguments[1]).then(
            (value) => (window.__answer = { value }), (thrown) => (window.__answer = { thrown }));
          return 1;`, operation, args);
        const title = args.options?.title ?? args.title;
        await closeWhenShown(title);
        await session.waitFor("return window.__answer !== undefined");
        assert.deepEqual(await session.execute("return window.__answer"), { value: null }, operation);
      }
    });
  });
});

describe("texts from the page", () => {
  it("a title of megabytes is cut short and the window lives on", async () => {
    await withSession([], async (session) => {
      // The page sets its own title once it is up, maybe between the two calls: then again.
      await session.waitFor(`return document.getElementById("root").childElementCount > 0`);
      const cut = "Т".repeat(3999) + "…";
      const title = await waitFor(async () => {
        const now = await session.run(`
          await window.__TAVORIN__.invoke("plugin:window|set_title", { value: "Т".repeat(16 << 20) });
          return await window.__TAVORIN__.invoke("plugin:window|title");`);
        return now === cut || now.length > cut.length ? now : false;
      }, { what: "the huge title to be set", session });
      assert.equal(title, cut);
      assert.equal(await invoke(session, "plugin:app|version"), "0.1.50");
    });
  });

  it("a message of megabytes is shown cut short without freezing the window", async () => {
    await withSession([], async (session) => {
      await session.execute(`window.__answer = undefined;
        window.__TAVORIN__.invoke("plugin:dialog|message", { title: "dialog-huge", message: "м".repeat(8 << 20) })
          .then((value) => (window.__answer = { value }), (thrown) => (window.__answer = { thrown }));
        return 1;`);
      await closeWhenShown("dialog-huge");
      await session.waitFor("return window.__answer !== undefined");
      assert.deepEqual(await session.execute("return window.__answer"), { value: null });
    });
  });
});

describe("state kept between runs", () => {
  it("the page's local storage and the window's size survive a restart", async () => {
    await withSession([], async (session) => {
      await session.execute(`localStorage.setItem("tavorin.lang", "en"); return 1;`);
      await desktop.waitForStoredItem("tavorin.lang", "en", { session });
    });
    await withSession([], async (session) => {
      assert.equal(await session.execute(`return localStorage.getItem("tavorin.lang")`), "en");
    });
    const statePath = join(desktop.dataDir, ".window-state.json");
    await waitFor(() => existsSync(statePath), { what: "the window-state file to be written when the window closes" });
    const saved = JSON.parse(readFileSync(statePath, "utf8"));
    assert.equal(saved.main.width, 1240);
    assert.equal(saved.main.height, 860);
  });
});

describe("self-test mode", () => {
  it("writes the start line, then the page's own report", async () => {
    const selftestDriver = await desktop.driver({ TAVORIN_SELFTEST: "" });
    const log = join(desktop.dataDir, "diagnostic.log");
    const before = existsSync(log) ? readFileSync(log, "utf8") : "";
    const session = await selftestDriver.session([]);
    try {
      assert.equal(await invoke(session, "selftest_enabled"), true);
      // The probe reports once the page has come up, however long that took.
      const added = await waitFor(() => {
        const text = readFileSync(log, "utf8").slice(before.length);
        return text.includes("из webview") && text;
      }, { what: "the web view probe's line in the diagnostic log", session });
      // The page's own self-test writes its lines in between (window.test.mjs checks them).
      const lines = added.split("\n");
      assert.equal(lines[0], "--- запуск приложения ---");
      assert.ok(lines.includes("из webview: документ complete, в корне 1 элементов, ошибок 0"), added);
    } finally {
      await session.close();
    }
  });
});
