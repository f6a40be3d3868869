// Theme, interface size and language in the real window: the start-up
// defaults, the custom properties the style sheet gives for each choice, the
// settings dialog changing them live, their survival across a restart, and
// the system theme following the desktop's dark preference.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, keys, ROOT } from "./harness.mjs";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
// The header shows its actions once a document is open; the button is named in either language.
const SETTINGS_BUTTON = '.head-actions button[aria-label="Настройки"], .head-actions button[aria-label="Settings"]';
const PDF = join(FIXTURES, "minimal-document.pdf");
const ARTIFACTS = join(ROOT, "build/e2e-artifacts");

const COLOURS = {
  light: {
    "--bg": "#f4f6f8", "--surface": "#fff", "--surface-2": "#eaeef2", "--line": "#d9dfe6", "--ink": "#12161c",
    "--muted": "#596574", "--accent": "#8f261e", "--accent-ink": "#8f261e", "--accent-soft": "#f8e9e7",
    "--bad": "#b23129", "--paper": "#fff", "--ink-dim": "#47505c", "--ok": "#0e7154", "--danger": "#b3261e",
  },
  dark: {
    "--bg": "#0e1116", "--surface": "#161a21", "--surface-2": "#1d222b", "--line": "#2a313b", "--ink": "#e7ebf0",
    "--muted": "#96a1b0", "--accent": "#8f261e", "--accent-ink": "#cf6159", "--accent-soft": "#301a17",
    "--bad": "#f0776d", "--paper": "#f2f2f2", "--ink-dim": "#b6c0cc", "--ok": "#57c39b", "--danger": "#f0776d",
  },
  grey: {
    "--bg": "#4e4e4e", "--surface": "#393939", "--surface-2": "#434343", "--line": "#5b5b5b", "--ink": "#eeeeee",
    "--muted": "#b0b0b0", "--accent": "#8f261e", "--accent-ink": "#e08b83", "--accent-soft": "#3a2320",
    "--bad": "#f68d84", "--paper": "#fff", "--ink-dim": "#c6c6c6", "--ok": "#63c9a2", "--danger": "#f68d84",
  },
};

const SIZES = {
  medium: {
    "--ui-font": "14px", "--head-h": "3.1rem", "--bar-h": "2.85rem", "--props-h": "2.5rem", "--status-h": "1.95rem",
    "--status-py": ".35rem", "--btn-py": ".32rem", "--icon-btn": "2rem", "--icon-btn-py": ".32rem",
    "--icon-size": "17px", "--tab-py": ".3rem", "--tabs-pad": "3px", "--edge": ".7rem",
  },
  small: {
    "--ui-font": "13px", "--head-h": "2.85rem", "--bar-h": "2.3rem", "--props-h": "2rem", "--status-h": "1.6rem",
    "--status-py": ".25rem", "--btn-py": ".2rem", "--icon-btn": "1.7rem", "--icon-btn-py": ".2rem",
    "--icon-size": "16px", "--tab-py": ".24rem", "--tabs-pad": "2px", "--edge": ".7rem",
  },
};

// "0.32rem" and ".32rem" are the same length; colours compare in lower case.
const normal = (value) => value.trim().toLowerCase().replace(/^0\./, ".");

/** The root's attributes, the computed custom properties and what they resolve to on the body. */
async function looks(session) {
  const names = [...Object.keys(COLOURS.light), ...Object.keys(SIZES.medium)];
  return session.execute(
    `const root = document.documentElement, style = getComputedStyle(root), body = getComputedStyle(document.body);
     return {
       theme: root.getAttribute("data-theme"), density: root.getAttribute("data-density"),
       props: Object.fromEntries(arguments[0].map((name) => [name, style.getPropertyValue(name)])),
       scheme: style.colorScheme, background: body.backgroundColor, fontSize: body.fontSize,
       systemDark: matchMedia("(prefers-color-scheme: dark)").matches };`,
    names,
  );
}

function assertTables(state, colours, sizes) {
  const expected = { ...COLOURS[colours], ...SIZES[sizes] };
  const actual = Object.fromEntries(Object.keys(expected).map((name) => [name, normal(state.props[name])]));
  assert.deepEqual(actual, Object.fromEntries(Object.entries(expected).map(([name, value]) => [name, normal(value)])));
}

async function find(session, css) {
  const found = await session.command("POST", "/element", { using: "css selector", value: css });
  return found[ELEMENT];
}

/** Clicks the element `css` names once it is there. */
async function click(session, css) {
  await session.waitFor(`return !!document.querySelector(${JSON.stringify(css)})`);
  await session.command("POST", `/element/${await find(session, css)}/click`, {});
}

/** Closes the settings dialog by a press outside it, at the window's corner. */
async function closeSettings(session) {
  await session.command("POST", "/actions", {
    actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [
      { type: "pointerMove", x: 5, y: 5, origin: "viewport" },
      { type: "pointerDown", button: 0 },
      { type: "pointerUp", button: 0 },
    ] }],
  });
  await session.waitFor(`return !document.querySelector(".settings-overlay")`);
}

/** The root's theme attribute once it is `theme` (null: none). */
const themeIs = (session, theme) =>
  session.waitFor(`return document.documentElement.getAttribute("data-theme") === ${JSON.stringify(theme)}`);

async function screenshot(session, name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  const png = await session.command("GET", "/screenshot");
  const file = join(ARTIFACTS, name);
  writeFileSync(file, Buffer.from(png, "base64"));
  return file;
}

/** Runs `test` with a fresh start of the application (`args` after its options); a failure leaves a screenshot behind. */
async function withSession(driver, name, test, args = []) {
  const session = await driver.session(args);
  try {
    await session.waitFor(`return !!document.querySelector(".desktop-shell")`);
    if (args.length > 0) await session.waitFor(`return !!document.querySelector(${JSON.stringify(SETTINGS_BUTTON)})`);
    return await test(session);
  } catch (error) {
    await screenshot(session, `${name}-failed.png`).catch(() => undefined);
    throw error;
  } finally {
    await session.close();
  }
}

describe("theme, size and language", () => {
  let desktop;
  let driver;
  before(async () => {
    desktop = await Desktop.start();
    driver = await desktop.driver();
  });
  after(async () => {
    await desktop?.stop();
  });

  it("the first start is grey and small", async () => {
    await withSession(driver, "first-start", async (session) => {
      const state = await looks(session);
      assert.equal(state.theme, "grey");
      assert.equal(state.density, "small");
      assertTables(state, "grey", "small");
      assert.equal(state.scheme, "dark");
      assert.equal(state.background, "rgb(78, 78, 78)");
      assert.equal(state.fontSize, "13px");
    });
  });

  it("a page wider than the view starts at its left edge; a narrower one is centred", async () => {
    await withSession(driver, "page-centring", async (session) => {
      const place = await session.execute(`
        const scroll = Object.assign(document.createElement("div"), { className: "page-scroll" });
        scroll.style.cssText = "position: fixed; left: 0; top: 0; width: 300px; height: 200px";
        const canvas = Object.assign(document.createElement("div"), { className: "page-scroll-canvas" });
        canvas.style.height = "900px";
        const page = (width, top) => {
          const cell = Object.assign(document.createElement("div"), { className: "page-cell" });
          cell.style.cssText = "top: " + top + "px; height: 400px";
          const paper = Object.assign(document.createElement("div"), { className: "page-paper" });
          paper.style.cssText = "width: " + width + "px; height: 400px";
          cell.append(paper);
          canvas.append(cell);
          return paper;
        };
        const wide = page(600, 0), narrow = page(100, 450);
        scroll.append(canvas);
        document.body.append(scroll);
        const left = (paper) => paper.getBoundingClientRect().left - scroll.getBoundingClientRect().left;
        const result = {
          wide: left(wide),
          narrowCentred: Math.abs(left(narrow) - (scroll.clientWidth - narrow.offsetWidth) / 2) < 1,
          scrollable: scroll.scrollWidth >= 600,
        };
        scroll.remove();
        return result;`);
      assert.deepEqual(place, { wide: 0, narrowCentred: true, scrollable: true });
    });
  });

  it("the settings dialog changes theme, size and language at once, and they survive a restart", async () => {
    await withSession(driver, "settings-dialog", async (session) => {
      await click(session, SETTINGS_BUTTON);
      await session.waitFor(`return !!document.querySelector(".settings-overlay [role=dialog]")`);
      await click(session, "input[name=lang][value=ru]");
      await session.waitFor(`return document.querySelector(".settings-head h2").textContent === "Настройки"`);

      for (const [theme, colours, scheme, background] of [
        ["dark", "dark", "dark", "rgb(14, 17, 22)"],
        ["light", "light", "light", "rgb(244, 246, 248)"],
        ["system", "light", "light dark", "rgb(244, 246, 248)"], // the test desktop is light
        ["grey", "grey", "dark", "rgb(78, 78, 78)"],
      ]) {
        await click(session, `input[name=theme][value=${theme}]`);
        await themeIs(session, theme === "system" ? null : theme);
        const state = await looks(session);
        assert.equal(state.theme, theme === "system" ? null : theme);
        assertTables(state, colours, "small");
        assert.equal(state.scheme, scheme, theme);
        assert.equal(state.background, background, theme);
      }

      await click(session, "input[name=density][value=medium]");
      await session.waitFor(`return !document.documentElement.hasAttribute("data-density")`);
      let state = await looks(session);
      assert.equal(state.density, null);
      assertTables(state, "grey", "medium");
      assert.equal(state.fontSize, "14px");

      await click(session, "input[name=theme][value=dark]");
      await themeIs(session, "dark");
      await click(session, "input[name=lang][value=en]");
      await session.waitFor(`return document.querySelector(".settings-head h2").textContent === "Settings"`);
      assert.deepEqual(
        await session.execute(`return ["theme", "density", "lang"].map((key) => localStorage.getItem("tavorin." + key))`),
        ["dark", "medium", "en"],
      );
      // On disk for the restart below (the language changed last).
      await desktop.waitForStoredItem("tavorin.lang", "en", { session });
      const shot = await screenshot(session, "settings-dialog.png");
      console.log(`screenshot: ${shot}`);
    }, [PDF]);

    await withSession(driver, "restart", async (session) => {
      const state = await looks(session);
      assert.equal(state.theme, "dark");
      assert.equal(state.density, null);
      assertTables(state, "dark", "medium");
      assert.equal(await session.execute(`return !!document.querySelector('.head-actions button[aria-label="Settings"]')`), true);
    }, [PDF]);
  });

  it("the status line said before a change of language speaks the new language", async () => {
    await withSession(driver, "status-language", async (session) => {
      const status = `return document.querySelector(".statusbar .status-note")?.textContent ?? ""`;
      const statusIs = (text) => `return (() => { ${status} })() === ${JSON.stringify(text)}`;
      // The open-status line of the one-page document: "{name}: 1 page, {size} KB, parsed in {ms} ms".
      await session.waitFor(`${status}.includes("minimal-document.pdf: ")`, { what: "the open-status line" });
      const said = await session.execute(status);
      await click(session, SETTINGS_BUTTON);
      await session.waitFor(`return !!document.querySelector(".settings-overlay [role=dialog]")`);
      await click(session, "input[name=lang][value=ru]");
      await session.waitFor(`return (() => { ${status} })().includes(" стр., ") && (() => { ${status} })().includes(" КБ, разбор за ")`, {
        what: "the open-status line in Russian",
      });
      await screenshot(session, "status-language-ru.png");
      await click(session, "input[name=lang][value=en]");
      await session.waitFor(`return (() => { ${status} })().includes(": 1 page, ") && (() => { ${status} })().includes(" KB, parsed in ")`, {
        what: "the open-status line in English",
      });
      // The same line, only worded again: the name, the counts and the time stay.
      const again = await session.execute(status);
      assert.equal(again.replace(/\D+/g, " "), said.replace(/\D+/g, " "));
      await screenshot(session, "status-language-en.png");

      // A page action's history label, said in English and undone in Russian, is worded again in English.
      await closeSettings(session);
      await session.clickWhenReady(`[...document.querySelectorAll(".modes button")].find((b) => b.textContent.trim() === "Pages")`);
      await click(session, '.page-grid .cell[data-position="0"] .cell-paper');
      await session.waitFor(`return document.querySelectorAll(".page-grid .cell.selected").length === 1`);
      await session.clickWhenReady(`[...document.querySelectorAll("button")].find((b) => (b.getAttribute("aria-label") ?? b.textContent.trim()) === "Duplicate")`);
      await session.waitFor(statusIs("Pages duplicated: 1"), { what: "the duplication said in English" });
      await click(session, SETTINGS_BUTTON);
      await click(session, "input[name=lang][value=ru]");
      await session.waitFor(statusIs("Продублировано страниц: 1"), { what: "the duplication said again in Russian" });
      await closeSettings(session);
      await keys(session, ["z"], ["\uE009"]);
      await session.waitFor(statusIs("Отменено: продублировано страниц: 1"), { what: "the undo said in Russian" });
      await click(session, SETTINGS_BUTTON);
      await click(session, "input[name=lang][value=en]");
      await session.waitFor(statusIs("Undone: pages duplicated: 1"), { what: "the undo said again in English" });
      await screenshot(session, "status-language-undo-en.png");
    }, [PDF]);
  });

  it("the dialog closes on a press outside it, not inside", async () => {
    await withSession(driver, "dialog-close", async (session) => {
      await click(session, SETTINGS_BUTTON);
      await click(session, ".settings-about");
      // A press inside leaves it open: shown again after the press was handled.
      await session.painted();
      assert.equal(await session.execute(`return !!document.querySelector(".settings-overlay")`), true);
      await session.command("POST", "/actions", {
        actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [
          { type: "pointerMove", x: 5, y: 5, origin: "viewport" },
          { type: "pointerDown", button: 0 },
          { type: "pointerUp", button: 0 },
        ] }],
      });
      await session.waitFor(`return !document.querySelector(".settings-overlay")`);
    }, [PDF]);
  });
});

describe("the system theme follows the desktop", () => {
  let desktop;
  before(async () => {
    desktop = await Desktop.start();
  });
  after(async () => {
    await desktop?.stop();
  });

  // The desktop's colour-scheme setting, read by the shell through GSettings.
  function desktopScheme(scheme) {
    const folder = join(desktop.env.XDG_CONFIG_HOME, "glib-2.0/settings");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "keyfile"), `[org/gnome/desktop/interface]\ncolor-scheme='${scheme}'\n`);
  }

  // The page being replaced is marked, so what follows sees only the reloaded one
  // (a page already on the system theme looks the same as the one it reloads into);
  // it reloads after the script has answered, so the answer stays readable.
  const setTheme = async (session, theme) => {
    await session.execute(
      `window.__replacedByReload = true; localStorage.setItem("tavorin.theme", arguments[0]); setTimeout(() => location.reload(), 50); return 1;`,
      theme,
    );
    await session.waitFor(`return !window.__replacedByReload && !!document.querySelector(".desktop-shell")`);
  };

  it("a dark colour-scheme setting gives the dark colours to the system theme only, and a change follows at once", async () => {
    desktopScheme("prefer-dark");
    const driver = await desktop.driver({ GSETTINGS_BACKEND: "keyfile" });
    await withSession(driver, "desktop-dark", async (session) => {
      await setTheme(session, "system");
      await session.waitFor(`return !!document.querySelector(".desktop-shell") && !document.documentElement.hasAttribute("data-theme")`);
      let state = await looks(session);
      assert.equal(state.systemDark, true);
      assertTables(state, "dark", "small");

      await setTheme(session, "grey");
      await themeIs(session, "grey");
      assertTables(await looks(session), "grey", "small");

      await setTheme(session, "light");
      await themeIs(session, "light");
      state = await looks(session);
      assertTables(state, "light", "small");
      assert.equal(state.scheme, "light");

      await setTheme(session, "system");
      await session.waitFor(`return !!document.querySelector(".desktop-shell") && !document.documentElement.hasAttribute("data-theme")`);
      desktopScheme("default");
      await session.waitFor(`return !matchMedia("(prefers-color-scheme: dark)").matches`);
      assertTables(await looks(session), "light", "small");
    });
  });

  it("a dark GTK theme makes the system dark", async () => {
    const driver = await desktop.driver({ GTK_THEME: "Adwaita:dark" });
    await withSession(driver, "gtk-theme-dark", async (session) => {
      await setTheme(session, "system");
      await session.waitFor(`return !!document.querySelector(".desktop-shell") && !document.documentElement.hasAttribute("data-theme")`);
      const state = await looks(session);
      assert.equal(state.systemDark, true);
      assertTables(state, "dark", "small");
    });
  });
});
