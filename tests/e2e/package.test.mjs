// The release package: packed from the build, installed by its own script
// into a private home, and started from there under WebDriver; the installed
// application loads the engine library it carries.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, it } from "node:test";

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const out = mkdtempSync(join(tmpdir(), "tavorin-package-"));
const home = join(out, "home");
const installed = join(home, ".local/opt/tavorin");
// The harness starts whatever TAVORIN_APP names: here the installed copy.
process.env.TAVORIN_APP = join(installed, "bin/tavorin");
delete process.env.TAVORIN_PDFIUM_LIB;
const { Desktop, FIXTURES, limit, waitFor } = await import("./harness.mjs");

function run(command, args, env = {}) {
  const result = spawnSync(command, args, { env: { ...process.env, ...env }, encoding: "utf8", timeout: limit(600_000) });
  assert.equal(result.status, 0, `${command} failed: ${result.stderr}`);
  return result.stdout;
}

// The process running `executable`, found through /proc.
function processOf(executable) {
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`) === executable) return pid;
    } catch {
      // gone, or not ours to read
    }
  }
  return null;
}

let desktop;
before(async () => {
  desktop = await Desktop.start();
});
after(async () => {
  await desktop?.stop();
  rmSync(out, { recursive: true, force: true });
});

describe("the release package", () => {
  it("installs for the user without root and registers the desktop file and PDF association", () => {
    const archive = run(join(ROOT, "scripts/package"), ["--no-build", "--out", out]).trim();
    assert.match(archive, /tavorin-\d+\.\d+\.\d+-linux-x64\.tar\.zst$/);
    const listing = run("tar", ["--zstd", "-tf", archive]);
    for (const member of ["bin/tavorin", "lib/tavorin/resources/libpdfium.so",
      "lib/tavorin/web-extensions/libtavorin-web-helper.so", "share/applications/app.tavorin.desktop.desktop",
      "share/icons/hicolor/scalable/apps/app.tavorin.desktop.svg", "tavorin-release", "install"]) {
      assert.match(listing, new RegExp(`^tavorin-[^/]+/${member.replaceAll(".", "\\.")}$`, "m"), member);
    }
    const env = { HOME: home, XDG_DATA_HOME: "", XDG_CONFIG_HOME: "" };
    run(join(out, "tavorin-install"), [archive], env);
    // Installing again replaces the tree in place.
    run(join(out, "tavorin-install"), [archive], env);
    assert.ok(existsSync(join(installed, "lib/tavorin/resources/libpdfium.so")));
    assert.equal(readlinkSync(join(home, ".local/bin/tavorin")), join(installed, "bin/tavorin"));
    assert.deepEqual(readdirSync(join(home, ".local/opt")), ["tavorin"]);
    const entry = readFileSync(join(home, ".local/share/applications/app.tavorin.desktop.desktop"), "utf8");
    assert.match(entry, new RegExp(`^Exec="${join(installed, "bin/tavorin")}" %F$`, "m"));
    assert.ok(existsSync(join(home, ".local/share/icons/hicolor/scalable/apps/app.tavorin.desktop.svg")));
    const mimeapps = readFileSync(join(home, ".config/mimeapps.list"), "utf8");
    assert.match(mimeapps, /^\[Default Applications\]\napplication\/pdf=app\.tavorin\.desktop\.desktop;$/m);
  });

  it("starts from the install and opens a document with the engine it carries", async () => {
    const driver = await desktop.driver();
    const session = await driver.session();
    try {
      const opened = await session.run("return await window.__TAVORIN__.invoke(arguments[0], arguments[1]);",
        "open_document", { path: join(FIXTURES, "minimal-document.pdf"), password: null });
      assert.ok(opened.docId !== undefined, JSON.stringify(opened));
      const pid = processOf(join(installed, "bin/tavorin"));
      assert.ok(pid, "the installed executable is running");
      const maps = readFileSync(`/proc/${pid}/maps`, "utf8");
      assert.ok(maps.includes(join(installed, "lib/tavorin/resources/libpdfium.so")), "the packaged engine is loaded");
      // The updater answers (nothing downloaded yet), instead of being unavailable;
      // the page's own check at start may hold it for a moment.
      const install = await waitFor(async () => {
        const answer = JSON.stringify(await session.run("return await window.__TAVORIN__.invoke(arguments[0], arguments[1]);",
          "plugin:updater|install", {}));
        return !/already running|update_busy/.test(answer) && answer;
      }, { what: "the updater to answer", session });
      assert.match(install, /"code":"update_nothing_to_install"/);
    } finally {
      await session.close();
    }
  });
});
